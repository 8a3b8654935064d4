/*
 * Checks, from tables of cases, how DisplayPlatform settles which Qt platform to use and when it
 * gives an error instead. requestedPlatform takes the user's choice from the arguments or a
 * variable; choose weighs that choice against the display. Both get their input as parameters, and
 * the X server check is a callback, so no case here needs a display or changes the environment.
 */
#include "Vantory/App/DisplayPlatform.h"

#include <gtest/gtest.h>

using namespace vantory;
using namespace Qt::StringLiterals;

namespace {

const QString needs = u"Vantory needs a graphical desktop session (X11, or XWayland under Wayland), but "_s;

// An empty platform in expected means that choose names none, and an empty error that it does not
// refuse; {} is both, the case where the user's own choice stands.
struct ChoiceCase {
    const char* name;
    QString requested;
    QString display;
    bool reachable;
    DisplayPlatform::Choice expected;
    // Whether the X server is asked: only when there is one to ask and the platform depends on it.
    bool asksServer;
};

} // namespace

TEST(DisplayPlatformTest, AsksForXcbUnlessTheUserNamedAPlatformAndRefusesWithoutAnXDisplay)
{
    const ChoiceCase cases[] = {
        {"X11 or XWayland", {}, u":0"_s, true, {u"xcb"_s, {}}, true},
        {"no display at all", {}, {}, true, {{}, needs + u"DISPLAY is not set."_s}, false},
        {"stale display", {}, u":7"_s, false, {{}, needs + u"no X server answers on DISPLAY=:7."_s}, true},
        {"explicit xcb stands", u"xcb"_s, u":0"_s, true, {}, true},
        {"explicit xcb with options", u"xcb:nograb"_s, {}, true, {{}, needs + u"DISPLAY is not set."_s}, false},
        {"explicit xcb, gone", u"xcb"_s, u":7"_s, false, {{}, needs + u"no X server answers on DISPLAY=:7."_s}, true},
        {"explicit offscreen needs no display", u"offscreen"_s, u":7"_s, false, {}, false},
        {"explicit Wayland stands", u"wayland"_s, u":0"_s, true, {}, false},
        {"a fallback after xcb is Qt's to try", u"xcb;wayland"_s, {}, false, {}, false},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Records the callback's calls, so a case can tell a server that was not asked from one
        // that did not answer.
        QStringList asked;
        const DisplayPlatform::Choice choice = DisplayPlatform::choose(
            {.requestedPlatform = c.requested, .display = c.display}, [&](const QString& display) {
                asked.append(display);
                return c.reachable;
            });
        EXPECT_EQ(choice.platform, c.expected.platform);
        EXPECT_EQ(choice.error, c.expected.error);
        EXPECT_EQ(!asked.isEmpty(), c.asksServer);
        // Comparing the whole list also checks that the server is asked once and about the display
        // of the case.
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked, QStringList{c.display});
        }
    }
}

TEST(DisplayPlatformTest, PlatformArgumentGoesBeforeTheVariable)
{
    // In the third case both are given and the argument wins; the spellings -platform and
    // --platform are both taken.
    const struct {
        QStringList arguments;
        QString variable;
        QString expected;
    } cases[] = {
        {{u"vantory"_s}, {}, {}},
        {{u"vantory"_s}, u"wayland"_s, u"wayland"_s},
        {{u"vantory"_s, u"-platform"_s, u"offscreen"_s}, u"wayland"_s, u"offscreen"_s},
        {{u"vantory"_s, u"--platform"_s, u"xcb"_s}, {}, u"xcb"_s},
        // Without a value Qt ignores the option, and so does the choice.
        {{u"vantory"_s, u"-platform"_s}, {}, {}},
        // The program's own name is never an option.
        {{u"-platform"_s, u"offscreen"_s}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(DisplayPlatform::requestedPlatform(c.arguments, c.variable), c.expected);
    }
}
