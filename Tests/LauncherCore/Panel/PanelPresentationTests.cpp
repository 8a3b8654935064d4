/*
 * Checks two small state values with no real window involved: whether a meeting list is closed, in
 * a popover or detached into a window, and which meeting's detail is shown. The toggle test takes
 * a fresh state per row and asks what a toggle should do. The transition test drives one object
 * through a sequence of events, so its expectations depend on the calls before them.
 */
#include "LauncherCore/Panel/MeetingDetailPresentation.h"
#include "LauncherCore/Panel/MeetingListPresentation.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Any object stands in for a window: the presentation only compares addresses.
struct Window {
    int unused = 0;
};
using Presentation = MeetingListPresentation<Window>;
using Action = MeetingListToggleAction;

TEST(MeetingListPresentation, ToggleActions)
{
    Window window;
    // The key flag matters only in the detached state: a detached window is closed when it has key
    // and focused when it has not, while a closed list opens and a popover closes either way.
    const struct {
        Presentation state;
        bool detachedWindowIsKey;
        Action expected;
    } cases[] = {
        {Presentation::closed(), false, Action::showPopover},
        {Presentation::closed(), true, Action::showPopover},
        {Presentation::popover(), false, Action::closePopover},
        {Presentation::popover(), true, Action::closePopover},
        {Presentation::detached(&window), true, Action::closeDetached},
        {Presentation::detached(&window), false, Action::focusDetached},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.state.toggleAction(c.detachedWindowIsKey), c.expected)
            << int(c.state.kind()) << " key=" << c.detachedWindowIsKey;
}

TEST(MeetingListPresentation, Transitions)
{
    Window detachedWindow, settingsWindow;
    Presentation p;
    EXPECT_EQ(p, Presentation::closed());
    EXPECT_FALSE(p.isPopover());

    p.popoverClosed(); // closed stays closed
    EXPECT_EQ(p, Presentation::closed());
    p.popoverShown();
    EXPECT_TRUE(p.isPopover());
    EXPECT_EQ(p.detachedWindow(), nullptr);
    // Nothing is detached at this point, so a closing window must not take the popover down with
    // it.
    p.windowClosed(&settingsWindow);
    EXPECT_TRUE(p.isPopover());
    p.popoverClosed();
    EXPECT_EQ(p, Presentation::closed());

    p.popoverShown();
    p.detachedTo(&detachedWindow);
    EXPECT_EQ(p.detachedWindow(), &detachedWindow);
    EXPECT_FALSE(p.isPopover());
    // A detached list stays detached whatever the popover says.
    p.popoverShown();
    p.popoverClosed();
    EXPECT_EQ(p, Presentation::detached(&detachedWindow));
    // Another window closing (settings, About) leaves it detached; its own closing closes it.
    p.windowClosed(&settingsWindow);
    EXPECT_EQ(p.detachedWindow(), &detachedWindow);
    p.windowClosed(&detachedWindow);
    EXPECT_EQ(p, Presentation::closed());

    // Detaching replaces any state, a detached one too.
    Window second;
    // No windowClosed comes between the two calls, so the second one has to replace the stored
    // address by itself.
    p.detachedTo(&detachedWindow);
    p.detachedTo(&second);
    EXPECT_EQ(p.detachedWindow(), &second);
    EXPECT_NE(p, Presentation::detached(&detachedWindow));
}

TEST(MeetingDetailPresentation, ClosesOnlyForTheMeetingShown)
{
    EXPECT_FALSE(MeetingDetailPresentation::hidden().closesOnDismissal(u"E1-600"_s));
    // A null QString must not count as a match for "no meeting shown".
    EXPECT_FALSE(MeetingDetailPresentation::hidden().closesOnDismissal(QString()));
    const MeetingDetailPresentation showing = MeetingDetailPresentation::showing(u"E1-600"_s);
    EXPECT_TRUE(showing.closesOnDismissal(u"E1-600"_s));
    EXPECT_FALSE(showing.closesOnDismissal(u"E1-660"_s));
    // Identifiers are compared case-sensitively.
    EXPECT_FALSE(showing.closesOnDismissal(u"e1-600"_s));
    EXPECT_EQ(showing, MeetingDetailPresentation::showing(u"E1-600"_s));
    EXPECT_NE(showing, MeetingDetailPresentation::hidden());
}

} // namespace
} // namespace vantory
