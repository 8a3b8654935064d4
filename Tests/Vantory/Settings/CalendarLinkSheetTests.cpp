/*
 * Drives the calendar link sheet with key presses, clicks and window closes, and checks what it
 * shows, saves, draws and logs. The fixture joins a real sheet and model to fakes for the feeds,
 * the keyring and the online accounts. A test opens a sheet to add or edit a link, starts a check,
 * answers it by its index in the fake feed store, then lets the keyring write run or holds it. The
 * focus ring tests read pixels from a grab of the window, after posted layout and paint events
 * have run. One test swaps the fake feed store for the real one over a loopback server, to take
 * screenshots of a real check.
 */
#include "Vantory/Settings/CalendarLinkSheet.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "SharedCore/Iso8601.h"
#include "Vantory/Settings/ActivitySpinner.h"
#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/CalendarLinkCheckResult.h"
#include "Vantory/Settings/CalendarLinkHelp.h"
#include "Vantory/Settings/CalendarLinkSheetWait.h"
#include "Vantory/Settings/GoogleDelayWarning.h"
#include "Vantory/Settings/MiddleElidedLabel.h"
#include "Vantory/Shared/PanelStyle.h"
#include "Vantory/Shell/VantoryStyle.h"

#include "CalendarLinkViewFakes.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
#include "TestSupport/RecordingLogSink.h"
#include "TestSupport/Screenshots.h"
#include "TestSupport/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::spinUntil;
using Kind = CalendarLinkSheetPhase::Kind;

// The answer a feed gives to a check. With no arguments it is a complete count of 3 events from a
// feed named "Team"; passing nullopt as the name stands for a feed that has none.
CalendarLinkPreview preview(qint64 count = 3, bool complete = true, std::optional<QString> name = u"Team"_s)
{
    return {std::move(name), u"#FF9F0A"_s, count, complete};
}

// One sheet at a time, with what it works on and a record of what it calls back. Several tests
// open sheets in a loop over shared fakes, so the lists of checks and confirmed links grow from
// case to case unless a test clears them.
class CalendarLinkSheetTests : public ::testing::Test {
protected:
    test::FakeSheetFeedStore feeds;
    std::shared_ptr<test::RecordingSecrets> secrets = std::make_shared<test::RecordingSecrets>();
    test::FakeOnlineAccounts accounts;
    CalendarLink saved{*Uuid::parse(u"00000000-0000-4000-8000-000000000001"), u"Team"_s, u"me@example.com"_s};
    // Links the sheet has handed to its confirm callback, in order; a refused save is recorded
    // here too, since the callback appends before it answers.
    QList<CalendarLink> confirmed;
    // What the confirm callback answers: nothing means the link was saved, a text is the reason it
    // was not, which the sheet then shows.
    std::optional<QString> confirmAnswer;
    int cancels = 0;
    // Declared last and so destroyed first, while the fakes it works on and the members its
    // callbacks write to are still there.
    std::unique_ptr<CalendarLinkSheet> sheet;

    // Opens a sheet for a new link, with the link field filled with `text`. The sheet starts with
    // the colour #0A84FF, which differs from the #FF9F0A of preview(), so a test can see the
    // feed's colour arrive.
    CalendarLinkSheet& addSheet(const QString& text = {}, bool helpExpanded = false)
    {
        return make(new CalendarLinkSheetModel(feeds, secrets, u"#0A84FF"_s, text), helpExpanded);
    }
    CalendarLinkSheet& editSheet()
    {
        // The address must be in the keyring before the model is made, because an edited link
        // brings only its id, name and email, and the sheet looks its address up by the id. setURL
        // returns an error or nothing, hence EXPECT_FALSE.
        EXPECT_FALSE(secrets->inner.setURL(*Url::parse(u"https://example.com/team.ics?token=s3cret"_s), saved.id));
        return make(new CalendarLinkSheetModel(saved, u"#FF9F0A"_s, feeds, secrets), false);
    }
    // Shows a sheet over `model` and keeps it in `sheet`. The returned reference is good only
    // until the next make() or sheet.reset().
    CalendarLinkSheet& make(CalendarLinkSheetModel* model, bool helpExpanded)
    {
        // The new sheet is built before the assignment destroys the old one, so for a moment both
        // exist. Tests that look through all widgets reset `sheet` themselves first.
        sheet = std::make_unique<CalendarLinkSheet>(
            model, [] { return QSet<Uuid>(); },
            [this](const CalendarLink& link, const QString&, const std::optional<Uuid>&) {
                confirmed.append(link);
                // Stands in for the window that owns the sheet: after a successful save it is the
                // callback, not the sheet, that closes it. With an error to report the sheet stays
                // open.
                if (!confirmAnswer && sheet)
                    sheet->dismiss();
                return confirmAnswer;
            },
            [this] { ++cancels; }, helpExpanded, accounts);
        sheet->show();
        return *sheet;
    }
    // Replaces what the field holds, through key events, so the sheet sees the same signals as
    // from a user.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // The old text is selected, so the first key replaces it. An empty text sends no keys at
        // all, which is why Backspace then deletes the selection.
        QTest::keyClicks(field, text);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }
    // An address with a secret token, and the parts of it that a log line must never hold.
    const QString tokenAddress = u"https://feeds.example.net/private/u7k2q9/basic.ics?token=s3cr3t"_s;
    const QStringList tokenAddressParts{tokenAddress, u"https://"_s,  u"feeds.example.net"_s,
                                        u"u7k2q9"_s,  u"basic.ics"_s, u"s3cr3t"_s};
    // Starts the quit's wait for the sheets and returns once it has finished.
    void quitWaiting(std::chrono::milliseconds patience)
    {
        // The signal is connected before start(), so it cannot be missed. A fatal failure in this
        // helper ends only the helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        CalendarLinkSheetWait wait(patience);
        bool finished = false;
        QObject::connect(&wait, &CalendarLinkSheetWait::finished, [&] { finished = true; });
        wait.start();
        ASSERT_TRUE(spinUntil([&] { return finished; })) << "the wait never finished";
    }
    // Lets a held keyring write end, and the sheet's work after it.
    void releaseWrite()
    {
        // The flag is cleared before the held write is let go, so that a write that follows it is
        // not held in turn.
        secrets->holdWrites = false;
        secrets->releaseWrite.release();
        ASSERT_TRUE(spinUntil([&] { return !sheet->model().isBusy(); }));
    }
    // Presses the primary button and answers the check it starts.
    void checkWith(CalendarLinkResult<CalendarLinkPreview> result)
    {
        // The click appends its check at the end of the list, so the size before the click is the
        // new check's index: with one earlier check, index is 1 and the list must then hold 2. The
        // assertion also proves that the click started one check and not two.
        const qsizetype index = feeds.checks.size();
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        ASSERT_EQ(feeds.checks.size(), index + 1);
        feeds.answer(index, std::move(result));
        // Leaving the checking phase covers both outcomes, checked and failed, so the helper
        // serves for a preview and for an error alike.
        ASSERT_TRUE(spinUntil([&] { return !sheet->model().phase().is(Kind::checking); }));
    }
};

// An incomplete count is a lower bound and gets a plus sign: 37 events found so far read "37+".
// Two cases stand apart: "1+" takes the plural, unlike a complete 1, and an incomplete 0 has its
// own sentence in place of "0+". Large numbers carry no thousands separator.
TEST(CalendarLinkSheetCount, SaysHowManyEventsTheNextTwoWeeksHold)
{
    const struct {
        qint64 count;
        bool complete;
        QString text;
    } cases[] = {
        {1, true, u"1 event in the next 2 weeks"_s},
        {0, true, u"0 events in the next 2 weeks"_s},
        {12345, true, u"12345 events in the next 2 weeks"_s},
        {37, false, u"37+ events in the next 2 weeks"_s},
        {1, false, u"1+ events in the next 2 weeks"_s},
        {0, false, u"Too many events to count in the next 2 weeks"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarLinkCheckResult::upcomingText(c.count, c.complete), c.text) << c.count;
}

// Walks one sheet through its phases in order: empty, typed, checking, checked, changed, failed,
// checked again and saved. Each step starts from the state the one before left, so the steps
// cannot be reordered.
TEST_F(CalendarLinkSheetTests, AddModeChecksFirstThenOffersToAddTheCalendar)
{
    CalendarLinkSheet& view = addSheet();
    EXPECT_EQ(view.titleLabel()->text(), u"Add Calendar Link"_s);
    EXPECT_EQ(view.width(), 500);
    // Typing at once goes into the link field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Keyboard focus exists only in an active window, so this holds only after the wait above.
    EXPECT_EQ(QApplication::focusWidget(), view.urlField());
    QPushButton* primary = view.primaryButton();

    // Empty or blank: nothing to press, and Return in the field does nothing either.
    const auto rule = [&](const char* what, bool enabled, const QString& label) {
        EXPECT_EQ(primary->isEnabled(), enabled) << what;
        EXPECT_EQ(primary->text(), label) << what;
        // The static rule is asked along with the button itself, so that the two cannot drift
        // apart.
        EXPECT_EQ(CalendarLinkSheet::primaryEnabled(view.model()), enabled) << what;
    };
    rule("empty", false, u"Add"_s);
    // Three spaces count as no address here, although the Check button of the edit sheet does take
    // a single space.
    type(view.urlField(), u"   "_s);
    rule("blank", false, u"Add"_s);
    QTest::keyClick(view.urlField(), Qt::Key_Return);
    EXPECT_TRUE(feeds.checks.isEmpty());
    EXPECT_FALSE(view.nameField()->isVisibleTo(&view));

    type(view.urlField(), u"webcal://example.com/team.ics"_s);
    rule("typed", true, u"Add"_s);
    QTest::keyClick(view.urlField(), Qt::Key_Return);
    ASSERT_EQ(feeds.checks.size(), 1) << "Return checks once, not once more through the default button";
    rule("checking", false, u"Add"_s);
    EXPECT_EQ(view.checkResult()->text(), u"Checking the link…"_s);
    EXPECT_TRUE(view.checkResult()->spinner()->isSpinning());
    // An incomplete count of 37, so the result line must show the plus sign.
    feeds.answer(0, preview(37, false));
    ASSERT_TRUE(spinUntil([&] { return view.model().phase().is(Kind::checked); }));
    EXPECT_FALSE(view.checkResult()->spinner()->isSpinning()) << "a hidden spinner wakes nothing";
    // The same button changes its task with its label: "Add" starts a check, "Add Calendar" saves
    // the link that was checked.
    rule("checked", true, u"Add Calendar"_s);
    EXPECT_EQ(view.checkResult()->text(), u"37+ events in the next 2 weeks"_s);
    EXPECT_TRUE(view.nameField()->isVisibleTo(&view));
    EXPECT_TRUE(view.emailField()->isVisibleTo(&view));
    EXPECT_EQ(view.nameField()->text(), u"Team"_s);
    // The feed's own colour has replaced the #0A84FF the sheet was opened with.
    EXPECT_EQ(view.colorControl()->colorHex(), u"#FF9F0A"_s);

    // One more character: the result no longer applies.
    QTest::keyClick(view.urlField(), Qt::Key_X);
    // The check was made for another address, so the button falls back to "Add" and the name field
    // goes away until a new check succeeds.
    rule("changed", true, u"Add"_s);
    EXPECT_FALSE(view.nameField()->isVisibleTo(&view));
    EXPECT_FALSE(view.checkResult()->isVisibleTo(&view));

    checkWith(CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable));
    EXPECT_EQ(view.model().phase().kind, Kind::failed);
    // The message names the host alone, without the path of the address.
    EXPECT_EQ(view.checkResult()->text(), u"Couldn't reach example.com"_s);
    EXPECT_FALSE(view.nameField()->isVisibleTo(&view));
    rule("failed", true, u"Add"_s);

    checkWith(preview(1, true));
    rule("checked again", true, u"Add Calendar"_s);
    // The address is unchanged since the check, so this click saves instead of checking again.
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].name, u"Team"_s);
    EXPECT_FALSE(view.isVisible()) << "the window closes the sheet after a save";
    EXPECT_TRUE(view.model().isClosed());
}

// The widest row of pixels in the focus ring's colour inside `region` of the sheet as drawn: where
// it lies and how wide it is (0 when no pixel has the colour).
struct RingRun {
    // Counted from the top of the sheet in the sheet's own coordinates, not in device pixels; -1
    // when no row holds the colour.
    int y = -1;
    int width = 0;
};

RingRun widestRingRun(const QImage& drawn, const QRect& region, const QColor& ring)
{
    // A format without transparency, so that only red, green and blue take part in the comparison
    // below.
    const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Turns the region into device pixels. Scaling right + 1 and then taking 1 off keeps the last
    // column whole: at scale 2 a region from 0 to 9 covers pixels 0 to 19, where scaling 9
    // directly would stop at 18. The part outside the image is cut off, as pixel() may only be
    // asked for places inside it.
    const QRect pixels = QRect(QPoint(int(region.left() * scale), int(region.top() * scale)),
                               QPoint(int((region.right() + 1) * scale) - 1, int((region.bottom() + 1) * scale) - 1))
                         & image.rect();
    // The differences of the three channels are added up, so slight blending at an edge still
    // counts: 8 off in each channel gives 24 and passes, 9 off in each gives 27 and does not.
    const auto isRing = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - ring.red()) + std::abs(qGreen(pixel) - ring.green())
                   + std::abs(qBlue(pixel) - ring.blue())
               <= 24;
    };
    RingRun widest;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        int run = 0;
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            // Any pixel of another colour starts the count again, so ringed pixels scattered along
            // a row do not add up to a line.
            run = isRing(image.pixel(x, y)) ? run + 1 : 0;
            if (run > widest.width)
                widest = {int(y / scale), int(std::ceil(run / scale))};
        }
    }
    return widest;
}

// What lies under "Where do I find my link?" down to the buttons, across the whole sheet.
QRect belowHelpToggle(const CalendarLinkSheet& view)
{
    // height() is one past the toggle's last row, so `top` is the first row below it. With the
    // toggle at 200, 20 high, and Cancel at 300, the region runs from 220 to 299 and is 80 high.
    // Buttons above the toggle would give no positive height, which callers check before they
    // trust an empty reading.
    const int top = view.helpToggle()->mapTo(&view, QPoint(0, view.helpToggle()->height())).y();
    const int bottom = view.cancelButton()->mapTo(&view, QPoint()).y() - 1;
    return QRect(0, top, view.width(), bottom - top + 1);
}

// The ring fills the focus frame's margin just outside a control: the widest run of its colour along
// the control's top there.
RingRun ringAlongTop(const QImage& drawn, const QWidget& window, const QWidget& control, const QColor& ring)
{
    // The margin comes from the control's style, the same metric that tells how far a focus frame
    // reaches beyond its control, so the strip follows a change of style.
    const int margin = control.style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, &control);
    const QPoint topLeft = control.mapTo(&window, QPoint());
    // The strip is only as wide as the control, so the ring's corners, which lie outside it, are
    // left out of the reading.
    return widestRingRun(drawn, QRect(topLeft.x(), topLeft.y() - margin, control.width(), qMax(1, margin)), ring);
}

// Add takes a click or Return in the link field, and is disabled while the check it starts runs.
// Qt then hands the focus of a clicked Add on to the next control as a Tab would; the ring that the
// click took away stays away, so nothing but the sheet's own controls is drawn, after a click as after
// Return. The next Tab brings the ring back.
TEST_F(CalendarLinkSheetTests, AddLeavesNoFocusRingBehindWhetherClickedOrPressedWithReturn)
{
    const QString address = u"https://example.com/team.ics"_s;
    // The colour is taken from the sheet's palette, so the sheet must exist first; it is the one
    // the Return half of the test uses.
    const QColor ring = VantoryStyle::focusRing(addSheet(address).palette());
    // Without a clear distance between the two colours, the tolerance of the pixel comparison
    // could take plain background for a ring, or the test could pass on a ring nobody can see.
    ASSERT_GT(std::abs(ring.lightness() - sheet->palette().color(QPalette::Window).lightness()), 40)
        << "the ring's colour cannot be told from the window's";

    // Return in the link field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    QTest::keyClick(sheet->urlField(), Qt::Key_Return);
    ASSERT_EQ(feeds.checks.size(), 1);
    ASSERT_FALSE(sheet->primaryButton()->isEnabled()) << "the check does not hold Add";
    // The focus change may have posted layout and paint work; the grab must come after it.
    QCoreApplication::processEvents();
    const QImage afterReturn = sheet->grab().toImage();
    test::saveScreenshot(afterReturn, u"CalendarLinkSheet-add-checking-after-return"_s);
    const QRect returnRegion = belowHelpToggle(*sheet);
    ASSERT_GT(returnRegion.height(), 0) << "the buttons lie above the help toggle";
    const RingRun afterReturnRun = widestRingRun(afterReturn, returnRegion, ring);
    EXPECT_EQ(afterReturnRun.width, 0) << "a line " << afterReturnRun.width << " pixels wide at y " << afterReturnRun.y
                                       << " under the help toggle after Return";

    // A click on Add, on a sheet of its own.
    CalendarLinkSheet& view = addSheet(address);
    // The sheet before this one is gone by now. Its check was never answered, and stays in the
    // fake store at index 0.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const QImage beforeClick = view.grab().toImage();
    test::saveScreenshot(beforeClick, u"CalendarLinkSheet-add-before-click"_s);
    const QRect region = belowHelpToggle(view);
    ASSERT_GT(region.height(), 0) << "the buttons lie above the help toggle";
    // The baseline: a line found after the click can then only have come with the click.
    EXPECT_EQ(widestRingRun(beforeClick, region, ring).width, 0) << "a line under the help toggle before the click";
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    // Two, because the first sheet's check is still in the list; the click added the one at index
    // 1.
    ASSERT_EQ(feeds.checks.size(), 2);
    ASSERT_FALSE(view.primaryButton()->isEnabled()) << "the check does not hold Add";
    ASSERT_NE(QApplication::focusWidget(), view.primaryButton()) << "Add kept the focus: nothing was handed on";
    // The focus goes round to the link field, which leaves the address unselected.
    EXPECT_EQ(QApplication::focusWidget(), view.urlField());
    // A line edit selects its whole text when it gets the focus by Tab, and the handed-on focus
    // moves as by Tab, so the sheet has to undo the selection.
    EXPECT_EQ(view.urlField()->selectedText(), QString()) << "a key typed next would replace the whole address";
    QCoreApplication::processEvents();
    const QImage afterClick = view.grab().toImage();
    test::saveScreenshot(afterClick, u"CalendarLinkSheet-add-checking-after-click"_s);
    const RingRun afterClickRun = widestRingRun(afterClick, belowHelpToggle(view), ring);
    const int contentWidth = view.urlField()->width();
    EXPECT_EQ(afterClickRun.width, 0) << "a line " << afterClickRun.width << " pixels wide at y " << afterClickRun.y
                                      << " under the help toggle after the click (the content is " << contentWidth
                                      << " wide)";

    // The next Tab shows the ring again, around the control it brings the focus to.
    QWidget* focus = QApplication::focusWidget();
    // Key events go to the widget with the focus, so there must be one before the Tab is sent.
    ASSERT_TRUE(focus) << "the focus went nowhere";
    QTest::keyClick(focus, Qt::Key_Tab);
    QCoreApplication::processEvents();
    focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus->window() == &view) << "the Tab took the focus out of the sheet";
    const QImage afterTab = view.grab().toImage();
    test::saveScreenshot(afterTab, u"CalendarLinkSheet-add-checking-after-tab"_s);
    // Half the width is asked for, not all of it: along a control 400 wide a run of 200 is enough.
    // A few stray pixels of the colour do not pass for a ring.
    EXPECT_GE(ringAlongTop(afterTab, view, *focus, ring).width, focus->width() / 2)
        << "no ring along the top of " << focus->metaObject()->className() << " after the Tab";

    // Both checks get an answer, that of the replaced sheet too, so that no task is left suspended
    // when the test ends.
    for (qsizetype index = 0; index < feeds.checks.size(); ++index)
        feeds.answer(index, CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable));
    ASSERT_TRUE(spinUntil([&] { return !view.model().phase().is(Kind::checking); }));
}

// Add pressed with the keyboard hands its ring on with the focus, to a control of the sheet's content:
// the scroll area around it takes the focus only while there is something to scroll, so the ring
// never lies around the whole area, whose edges are the sheet's.
TEST_F(CalendarLinkSheetTests, AddPressedFromTheKeyboardHandsItsRingToAControlOfTheSheet)
{
    CalendarLinkSheet& view = addSheet(u"https://example.com/team.ics"_s);
    const QColor ring = VantoryStyle::focusRing(view.palette());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Tabs forward until Add has the focus. The bound of 12 ends the loop if the button cannot be
    // reached, and the assertion after it then reports that.
    for (int tabs = 0; tabs < 12 && QApplication::focusWidget() != view.primaryButton(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view.primaryButton()) << "no Tab reached Add";
    QCoreApplication::processEvents();
    // The ring must be there before the press, or the test would show nothing about how it is
    // handed on.
    ASSERT_GE(ringAlongTop(view.grab().toImage(), view, *view.primaryButton(), ring).width,
              view.primaryButton()->width() / 2)
        << "no ring around Add after the Tabs";

    // Space presses the button that has the focus, which keeps the ring shown, whereas a click
    // takes it away.
    QTest::keyClick(view.primaryButton(), Qt::Key_Space);
    ASSERT_EQ(feeds.checks.size(), 1);
    ASSERT_FALSE(view.primaryButton()->isEnabled()) << "the check does not hold Add";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && focus != view.primaryButton()) << "nothing was handed on";
    // The scroll area's inner widget is asked, not the area itself: if the area had taken the
    // focus, isAncestorOf would be false and the test would fail.
    EXPECT_TRUE(view.scrollArea()->widget()->isAncestorOf(focus))
        << "the focus went to " << focus->metaObject()->className() << ", outside the sheet's content";
    QCoreApplication::processEvents();
    const QImage afterSpace = view.grab().toImage();
    test::saveScreenshot(afterSpace, u"CalendarLinkSheet-add-checking-after-space"_s);
    const RingRun below = widestRingRun(afterSpace, belowHelpToggle(view), ring);
    EXPECT_EQ(below.width, 0) << "a line " << below.width << " pixels wide at y " << below.y
                              << " under the help toggle after Add was pressed with the keyboard";
    // Unlike after a click, the ring has to be visible here, only around the new control.
    EXPECT_GE(ringAlongTop(afterSpace, view, *focus, ring).width, focus->width() / 2)
        << "no ring around " << focus->metaObject()->className() << ", where the focus went";

    feeds.answer(0, CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable));
    ASSERT_TRUE(spinUntil([&] { return !view.model().phase().is(Kind::checking); }));
}

// The focus frame shown now, around whichever control; none while no ring shows.
QFocusFrame* shownFocusFrame()
{
    // Looks through the widgets of the whole application and returns the first visible frame. A
    // sheet left over from an earlier case could supply the wrong one, so cases reset theirs
    // before the next begins.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* frame = qobject_cast<QFocusFrame*>(widget);
        if (frame && frame->isVisible())
            return frame;
    }
    return nullptr;
}

// How much of each side of the ring around `control` shows on the window as drawn: the share of the
// places along the side, its rounded corners left out, where the frame's margin just outside the
// control holds the ring's colour. A side cut off by whatever the frame lies in reads 0.
struct RingSides {
    // Each share runs from 0, no ring seen, to 1, ringed along the whole side between the corners.
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// Looks at four bands just outside the control, one for each side, and works out for each how much
// of its length is ringed.
RingSides ringSides(const QImage& drawn, const QWidget& window, const QWidget& control, const QColor& ring)
{
    const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // At least one pixel, since a style with no margin would otherwise give a band without any
    // rows or columns to look at.
    const int h = qMax(1, control.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &control));
    const int v = qMax(1, control.style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, &control));
    const QRect at(control.mapTo(&window, QPoint()), control.size());
    const auto isRing = [&](int x, int y) {
        // A control near the window's edge can have part of its band outside the image; those
        // places count as not ringed, so a ring cut off by the window lowers the share.
        if (!image.rect().contains(x, y))
            return false;
        const QRgb pixel = image.pixel(x, y);
        return std::abs(qRed(pixel) - ring.red()) + std::abs(qGreen(pixel) - ring.green())
                   + std::abs(qBlue(pixel) - ring.blue())
               <= 24;
    };
    // The share of the band's places along its length (x for a row, y for a column) with the ring's
    // colour anywhere across it.
    const auto share = [&](const QRect& band, bool along) {
        const QRect pixels(QPoint(int(band.left() * scale), int(band.top() * scale)),
                           QPoint(int((band.right() + 1) * scale) - 1, int((band.bottom() + 1) * scale) - 1));
        // Leaves out 4 of the sheet's own pixels at both ends, as the ring bends away from the
        // band there. At scale 1 a band from 0 to 99 is read from 4 to 95, which is 92 places.
        const int corner = int(4 * scale);
        const int first = (along ? pixels.left() : pixels.top()) + corner;
        const int last = (along ? pixels.right() : pixels.bottom()) - corner;
        // A band of 8 pixels or fewer has nothing left between its corners: 0 to 7 gives first 4
        // and last 3. Returning here also keeps the division below from dividing by zero.
        if (last < first)
            return 0.0;
        int ringed = 0;
        // One ringed pixel anywhere across the band is enough for a place to count, so a ring
        // thinner than the margin still reads as complete.
        for (int place = first; place <= last; ++place) {
            bool found = false;
            for (int across = along ? pixels.top() : pixels.left();
                 !found && across <= (along ? pixels.bottom() : pixels.right()); ++across)
                found = along ? isRing(place, across) : isRing(across, place);
            ringed += found ? 1 : 0;
        }
        return double(ringed) / (last - first + 1);
    };
    // QRect's bottom() and right() are the last row and column inside the control, so 1 is added
    // to reach the first outside. The order must match the fields of RingSides: top, bottom, left,
    // right.
    return {share(QRect(at.left(), at.top() - v, at.width(), v), true),
            share(QRect(at.left(), at.bottom() + 1, at.width(), v), true),
            share(QRect(at.left() - h, at.top(), h, at.height()), false),
            share(QRect(at.right() + 1, at.top(), h, at.height()), false)};
}

// Qt lays the focus frame of a control in a scroll area into the area's view, which cuts off what
// lies outside it: the ring around the content's last control (the help's disclosure while the help
// is collapsed, the edit sheet's "Replace link…") shows whole all the same, as it does above the
// expanded help, in either scheme.
TEST_F(CalendarLinkSheetTests, TheFocusRingAroundTheContentsLastControlShowsAllFourSides)
{
    // Which control comes last depends on the sheet: the help toggle when adding, the replace
    // button when editing. With the help expanded the toggle has content below it, which makes
    // that case the comparison for the collapsed one.
    enum class Sheet { addHelpCollapsed, addHelpExpanded, edit };
    const struct {
        const char* name;
        Sheet sheet;
        bool dark;
    } cases[] = {
        {"help-collapsed", Sheet::addHelpCollapsed, false}, {"help-collapsed-dark", Sheet::addHelpCollapsed, true},
        {"help-expanded", Sheet::addHelpExpanded, false},   {"help-expanded-dark", Sheet::addHelpExpanded, true},
        {"edit-replace-link", Sheet::edit, false},          {"edit-replace-link-dark", Sheet::edit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarLinkSheet& view =
            c.sheet == Sheet::edit ? editSheet() : addSheet({}, c.sheet == Sheet::addHelpExpanded);
        // The dark scheme reaches the sheet only through its palette, and must be set before the
        // ring's colour is read from that palette further down.
        if (c.dark) {
            PanelStyle dark;
            dark.appearance = Appearance::standardDark();
            view.setPalette(dark.palette(view.palette()));
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // The address is fetched from the keyring after the sheet has opened; until it has arrived
        // the sheet's state can still change under the test.
        if (c.sheet == Sheet::edit) {
            ASSERT_TRUE(spinUntil([&] { return view.model().currentLinkLoaded(); }));
        }
        QWidget* control = c.sheet == Sheet::edit ? static_cast<QWidget*>(view.replaceButton()) : view.helpToggle();
        // While no widget has the focus, the Tab goes to the sheet itself, which gets the walk
        // started.
        for (int tabs = 0; tabs < 12 && QApplication::focusWidget() != control; ++tabs)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control) << "no Tab reached " << control->metaObject()->className();
        // A visible frame is not enough: it may still lie around the control the previous Tab
        // left, so its widget is compared too.
        ASSERT_TRUE(spinUntil([&] { return shownFocusFrame() && shownFocusFrame()->widget() == control; }))
            << "no ring around " << control->metaObject()->className() << " after the Tabs";
        // Wrapped lines settle in posted layout requests, and the frame follows its control's moves.
        QCoreApplication::processEvents();

        // Fetched again and tested for null, because the events just processed may have moved or
        // hidden the frame.
        const QFocusFrame* frame = shownFocusFrame();
        ASSERT_TRUE(frame && frame->parentWidget()) << "the ring went away";
        const QRect parentRect = frame->parentWidget()->rect();
        // Both rectangles are in the parent's coordinates. A child widget is clipped to its
        // parent, so a frame that reaches past this rectangle loses a side; the pixel readings
        // below then show it as a low share.
        EXPECT_TRUE(parentRect.contains(frame->geometry()))
            << "the frame at " << frame->geometry().x() << "," << frame->geometry().y() << " "
            << frame->geometry().width() << "x" << frame->geometry().height() << " lies outside "
            << frame->parentWidget()->objectName().toStdString() << " ("
            << frame->parentWidget()->metaObject()->className() << "), " << parentRect.width() << "x"
            << parentRect.height() << ", which cuts it off";

        const QImage drawn = view.grab().toImage();
        test::saveScreenshot(drawn, u"CalendarLinkSheet-focus-"_s + QString::fromLatin1(c.name));
        const QColor ring = VantoryStyle::focusRing(view.palette());
        const RingSides sides = ringSides(drawn, view, *control, ring);
        const struct {
            const char* side;
            double shown;
        } readings[] = {{"top", sides.top}, {"bottom", sides.bottom}, {"left", sides.left}, {"right", sides.right}};
        // Nine tenths of each side leaves room for blended pixels: of 92 places, 83 pass (0.902)
        // and 82 do not (0.891).
        for (const auto& reading : readings)
            EXPECT_GE(reading.shown, 0.9)
                << "the ring's " << reading.side << " side shows along " << int(reading.shown * 100) << "% of it";
        // Closes this case's sheet before the next is built, so that its focus frame cannot be
        // found by shownFocusFrame() and its window does not compete for the focus.
        sheet.reset();
    }
}

// Busy means that the keyring write of a submitted link is running. Closing then could leave an
// address in the keyring that belongs to no saved link, so every way out is refused until the save
// has an answer.
TEST_F(CalendarLinkSheetTests, WhileBusyNothingClosesTheSheetOrStartsAnything)
{
    CalendarLinkSheet& view = addSheet(u"https://example.com/team.ics"_s);
    checkWith(preview());
    // Set after the check and before the click, so that the write started by the click is the one
    // that stops halfway.
    secrets->holdWrites = true;
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    // Waits until the write has really begun; the state in between would prove less.
    ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
    EXPECT_TRUE(view.model().isBusy());
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    EXPECT_FALSE(view.cancelButton()->isEnabled());
    EXPECT_FALSE(view.urlField()->isEnabled());
    EXPECT_FALSE(CalendarLinkSheet::primaryEnabled(view.model()));
    // Three ways to close a sheet: the Escape key, the window's close and the cancel action called
    // directly, which does not depend on the disabled button.
    QTest::keyClick(&view, Qt::Key_Escape);
    view.close();
    view.cancelAction();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(cancels, 0);

    // The save fails: the sheet stays, shows the reason as written, and can be cancelled.
    confirmAnswer = u"<b>Couldn't save</b> & try again"_s;
    secrets->holdWrites = false;
    secrets->releaseWrite.release();
    ASSERT_TRUE(spinUntil([&] { return view.model().confirmError().has_value(); }));
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.confirmErrorLabel()->text(), *confirmAnswer);
    EXPECT_EQ(view.confirmErrorLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.cancelButton()->isEnabled());

    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !view.isVisible(); }));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(view.model().isCancelled());
    // The address is written to the keyring before the link is confirmed, so after a refused save
    // it is still there, and cancelling has to remove it.
    EXPECT_TRUE(secrets->inner.allIDs().ids.isEmpty()) << "the unsaved address is deleted again";
}

// At quit a keyring write and save under way are waited for: the link is saved, then the sheet
// closes and the quit goes on. A write that does not end within the patience is waited for no
// longer: the sheet closes as it is, the quit goes on, and the log says which link was not added,
// by its name, and why, never with its address.
TEST_F(CalendarLinkSheetTests, AtQuitAWriteUnderWayIsWaitedForAtMostThePatience)
{
    using namespace std::chrono_literals;
    // The two patiences are far apart, so that only one thing can end each wait: an hour does not
    // run out during the test, and a millisecond is over while the write is still held.
    const struct {
        const char* name;
        std::chrono::milliseconds patience;
        bool writeEnds;
    } cases[] = {{"the write ends", 1h, true}, {"the patience runs out", 1ms, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through both cases; without this the second would still count the link
        // confirmed in the first.
        confirmed.clear();
        CalendarLinkSheet& view = addSheet(tokenAddress);
        checkWith(preview());
        secrets->holdWrites = true;
        QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
        // Capturing starts only now, so the messages belong to the quit and not to the check
        // before it.
        test::ScopedLogCapture log;
        QStringList steps;
        CalendarLinkSheetWait wait(c.patience);
        QObject::connect(&wait, &CalendarLinkSheetWait::finished, [&] {
            // Taken down inside the signal, as the quit would find things at that moment: whether
            // the sheet is still visible and how many links have been saved.
            steps.append(view.isVisible() ? u"quit, the sheet shown"_s : u"quit"_s);
            steps.append(u"confirmed %1"_s.arg(confirmed.size()));
        });
        wait.start();
        // finished must come from the event loop and not from within start(), so that a caller may
        // still act after the call returns.
        EXPECT_TRUE(steps.isEmpty()) << "went on inside the call";
        if (c.writeEnds) {
            // The first look at the sheets was posted before this: it has found the write running.
            QCoreApplication::processEvents();
            EXPECT_TRUE(steps.isEmpty()) << "went on while the write ran";
            secrets->holdWrites = false;
            secrets->releaseWrite.release();
            ASSERT_TRUE(spinUntil([&] { return !steps.isEmpty(); }));
            // The order matters: the link was confirmed and the sheet closed before the wait
            // reported its end.
            EXPECT_EQ(steps, (QStringList{u"quit"_s, u"confirmed 1"_s}));
        } else {
            ASSERT_TRUE(spinUntil([&] { return !steps.isEmpty(); }));
            // The write is still held, so it was the patience that ended the wait.
            EXPECT_TRUE(secrets->inWrite.load());
            EXPECT_EQ(steps, (QStringList{u"quit"_s, u"confirmed 0"_s}));
            EXPECT_TRUE(view.model().isClosed());
            // The held write has to be let go before the sheet and the fakes are destroyed. It
            // also gives a late end of the write the chance to report a second time, which the
            // size check after this would catch.
            ASSERT_NO_FATAL_FAILURE(releaseWrite());
        }
        EXPECT_EQ(steps.size(), 2) << "went on more than once";
        const QList<test::RecordingLogSink::Line> lines = log.sink().lines();
        if (c.writeEnds) {
            EXPECT_EQ(log.messages(), QStringList()) << "the link was added: nothing was lost";
        } else {
            ASSERT_EQ(
                log.messages(),
                QStringList{u"Calendar link \"Team\" not added: the keyring did not answer before Vantory quit"_s});
            EXPECT_EQ(lines.constFirst().level, LogLevel::notice);
            EXPECT_EQ(lines.constFirst().category, u"CalendarLinks"_s);
        }
        // The log is searched for the whole address and for each part alone, so a shortened form,
        // such as the bare host or token, is found as well.
        for (const QString& part : tokenAddressParts)
            EXPECT_FALSE(log.messages().join(u'\n').contains(part)) << part.toStdString();
        sheet.reset();
    }
}

// What the quit says of a sheet it closes while the patience cut off its work: which link was not
// added, or whose changes were not saved, by the name the sheet shows, and never by any part of its
// address (a name taken from the address is not said). A sheet filled in but not submitted had no
// work under way, and nothing is said of it.
TEST_F(CalendarLinkSheetTests, AQuitThatCutsOffASaveSaysWhichLinkByItsNameNeverItsAddress)
{
    using namespace std::chrono_literals;
    // Begins with a space because each expected message puts it straight after a colon.
    const QString why = u" the keyring did not answer before Vantory quit"_s;
    const struct {
        const char* name;
        bool editing;
        std::optional<QString> feedName; // none: the name the sheet proposes is the address's host
        bool submitted;
        QString says; // empty: nothing
    } cases[] = {
        {"an Add filled in, not submitted", false, u"Team"_s, false, {}},
        {"an Add named after its address", false, std::nullopt, true,
         u"Calendar link named after its address not added:"_s + why},
        {"an edit's new address", true, u"Other"_s, true, u"Changes to calendar link \"Team\" not saved:"_s + why},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarLinkSheet& view = c.editing ? editSheet() : addSheet(tokenAddress);
        if (c.editing) {
            // The replacement starts from the loaded address, so that the sheet is in its settled
            // state before its link is swapped.
            ASSERT_TRUE(spinUntil([&] { return view.model().currentLinkLoaded(); }));
            QTest::mouseClick(view.replaceButton(), Qt::LeftButton);
            type(view.urlField(), tokenAddress);
            QTest::mouseClick(view.checkButton(), Qt::LeftButton);
            // The fake store is shared by the cases, so the latest check is the last in the list:
            // after the two cases before it, the edit's check is at index 2.
            feeds.answer(feeds.checks.size() - 1, preview(3, true, c.feedName));
            ASSERT_TRUE(spinUntil([&] { return view.model().phase().is(Kind::checked); }));
        } else {
            checkWith(preview(3, true, c.feedName));
        }
        if (!c.feedName) {
            // Makes sure the case tests what it says: the name field really holds the host, a part
            // of the address that the log must not repeat.
            ASSERT_EQ(view.nameField()->text(), u"feeds.example.net"_s) << "the name proposed is not the host's";
        }
        if (c.submitted) {
            // releaseWrite() of an earlier case has cleared the flag, so it is set anew for each
            // case that submits.
            secrets->holdWrites = true;
            QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
            ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
        }
        test::ScopedLogCapture log;
        // A millisecond is too short for the held write. For the sheet that was not submitted
        // there is nothing to wait for, and the quit closes it silently.
        ASSERT_NO_FATAL_FAILURE(quitWaiting(1ms));
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(log.messages(), c.says.isEmpty() ? QStringList() : QStringList{c.says});
        // The edited link has two addresses, the stored one and its replacement, and the log must
        // hold neither. The stored one's host and token are added here; its token, s3cret, is not
        // the s3cr3t of the new one.
        for (const QString& part : tokenAddressParts + QStringList{u"example.com"_s, u"s3cret"_s})
            EXPECT_FALSE(log.messages().join(u'\n').contains(part)) << part.toStdString();
        // Only a submitted case has a write waiting to be let go.
        if (c.submitted) {
            ASSERT_NO_FATAL_FAILURE(releaseWrite());
        }
        sheet.reset();
    }
}

// The close goes through the same cancel path as the button, so the callback must run once, not
// once for the close and again for the hiding.
TEST_F(CalendarLinkSheetTests, TheWindowsCloseButtonCancelsLikeTheCancelButton)
{
    CalendarLinkSheet& view = addSheet();
    view.close();
    ASSERT_TRUE(spinUntil([&] { return !view.isVisible(); }));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(CalendarLinkSheet::primaryEnabled(view.model())) << "a cancelled model takes nothing";
}

// Saving is possible as long as the address is unchanged or the new one has been checked; a new
// address that has not been checked yet blocks it.
TEST_F(CalendarLinkSheetTests, EditModeSavesAtOnceOrAfterTheReplacementChecked)
{
    CalendarLinkSheet& view = editSheet();
    EXPECT_EQ(view.titleLabel()->text(), u"Edit Calendar Link"_s);
    EXPECT_EQ(view.nameField()->text(), u"Team"_s);
    EXPECT_EQ(view.emailField()->text(), u"me@example.com"_s);
    // The edit sheet has no help section at all: the accessor returns null, so shared helpers must
    // not call belowHelpToggle() on it.
    EXPECT_EQ(view.helpToggle(), nullptr);
    EXPECT_EQ(view.primaryButton()->text(), u"Save"_s);
    EXPECT_TRUE(view.primaryButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return view.model().currentLinkLoaded(); }));
    EXPECT_EQ(view.currentLinkLabel()->fullText(), u"https://example.com/…"_s);
    EXPECT_FALSE(view.urlField()->isVisibleTo(&view));

    QTest::mouseClick(view.replaceButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isReplacingLink());
    EXPECT_FALSE(view.replaceButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.urlField()->isVisibleTo(&view));
    EXPECT_FALSE(view.checkButton()->isEnabled());
    // The two buttons judge the same space differently: Check looks at whether there is any text,
    // Save at whether there is a new address.
    type(view.urlField(), u" "_s);
    EXPECT_TRUE(view.checkButton()->isEnabled()) << "a space is a character";
    EXPECT_TRUE(view.primaryButton()->isEnabled()) << "a blank new link keeps the address";
    type(view.urlField(), u"https://calendar.google.com/calendar/ical/x/basic.ics"_s);
    // There is now a real new address that has not been checked, so Save has to wait for the
    // check.
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    // Return in the link field starts a check here as well, and does not save, as Save is
    // disabled.
    QTest::keyClick(view.urlField(), Qt::Key_Return);
    ASSERT_EQ(feeds.checks.size(), 1);
    EXPECT_FALSE(view.checkButton()->isEnabled());
    feeds.answer(0, preview());
    ASSERT_TRUE(spinUntil([&] { return view.model().phase().is(Kind::checked); }));
    EXPECT_TRUE(view.primaryButton()->isEnabled());
    EXPECT_EQ(view.primaryButton()->text(), u"Save"_s);
    EXPECT_EQ(view.nameField()->text(), u"Team"_s) << "editing keeps the name";
    // The warning follows from the new address, which is on calendar.google.com; the link the
    // sheet was opened with was not.
    EXPECT_TRUE(view.googleWarning()->isVisibleTo(&view));
    QTest::mouseClick(view.googleWarning()->openButton(), Qt::LeftButton);
    EXPECT_EQ(accounts.opened, 1);
    // Opening the online accounts leaves the sheet open, with the checked link still in it.
    EXPECT_TRUE(view.isVisible());
}

TEST_F(CalendarLinkSheetTests, PickingAColourMarksItAsTheUsersAndOffersNoReset)
{
    CalendarLinkSheet& view = editSheet();
    QTest::mouseClick(view.colorControl()->swatch(), Qt::LeftButton);
    ASSERT_TRUE(view.colorControl()->popover());
    // Passes when there is no reset button or when there is one that is hidden.
    EXPECT_FALSE(view.colorControl()->popover()->resetButton()
                 && view.colorControl()->popover()->resetButton()->isVisibleTo(view.colorControl()->popover()));
    // Sends the popover's own signal instead of clicking a colour in it, so the test does not
    // depend on how the palette is laid out. The popover exists only after the click on the
    // swatch.
    Q_EMIT view.colorControl()->popover()->palettePicked(u"#BF5AF2"_s);
    EXPECT_EQ(view.model().colorHex(), u"#BF5AF2"_s);
    EXPECT_TRUE(view.model().colorChosenByUser());
}

TEST_F(CalendarLinkSheetTests, TheScrollAreaGrowsToItsLimitAndTheButtonsStayBelow)
{
    // Opened with the help expanded, so the first height is measured with the help already in it.
    CalendarLinkSheet& view = addSheet(u"https://calendar.google.com/calendar/ical/x/basic.ics"_s, true);
    const int collapsed = view.scrollArea()->height();
    EXPECT_LE(collapsed, 560);
    view.help()->setProvider(CalendarLinkProvider::google);
    // Set before the check, because a checked Google address brings up the warning, which adds to
    // the content that has to fit.
    accounts.available = true;
    checkWith(preview());
    EXPECT_LE(view.scrollArea()->height(), 560);
    EXPECT_EQ(view.width(), 500);
    // The buttons lie outside the scroll area, so however long the content grows they are not
    // scrolled away.
    EXPECT_GE(view.primaryButton()->geometry().top(), view.scrollArea()->geometry().bottom());
    // Without the help the content is shorter than the limit, and the area must shrink to it
    // instead of keeping its height.
    view.setHelpExpanded(false);
    EXPECT_LT(view.scrollArea()->height(), 560);
}

// The feed store over the loopback feed server, which speaks plain HTTP: the sheet checks the
// https form of the address, and this store fetches it over http from 127.0.0.1 only.
class LoopbackFeedStore final : public CalendarLinkSheetFeedStore {
public:
    // Keeps only a reference, so the feed store has to outlive this object.
    explicit LoopbackFeedStore(CalendarLinkFeedStore& store) : store_(store) { }
    QCoro::Task<CalendarLinkResult<CalendarLinkPreview>> check(Url url) override
    {
        QString text = url.text();
        if (text.startsWith(u"https://127.0.0.1:"_s))
            text.replace(0, 5, u"http"_s);
        return store_.check(*Url::parse(text));
    }
    QCoro::Task<CalendarLinkStatus> status(Uuid id) override { return store_.status(std::move(id)); }
    QCoro::Task<std::optional<CalendarLinkAdoptError>> adopt(Uuid from, Uuid to) override
    {
        return store_.adopt(std::move(from), std::move(to));
    }
    QCoro::Task<> remove(Uuid id) override { return store_.remove(std::move(id)); }

private:
    CalendarLinkFeedStore& store_;
};

// A calendar with 12 events, one a day from the day after `now`. With now at 1 December 2025,
// 09:00 UTC, they start on 2 to 13 December at 09:00, all inside the next two weeks. The name
// carries markup, to show that the sheet displays it as text.
QByteArray teamFeed(const Instant& now)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Tests//EN\r\nX-WR-CALNAME:<img src=x> "
                      "Team & Co\r\nX-APPLE-CALENDAR-COLOR:#BF5AF2\r\n";
    for (int n = 0; n < 12; ++n) {
        // Taken in UTC, because the text written below ends in Z, which marks a UTC time in
        // iCalendar.
        const QDateTime start = now.toDateTime(QTimeZone::utc()).addDays(n + 1);
        text += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(n) + "@tests\r\nDTSTAMP:20251101T000000Z\r\nDTSTART:"
                + start.toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() + "\r\nDURATION:PT1H\r\nSUMMARY:Stand-up\r\n"
                + "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

// Saves the widget in the light and then in the dark scheme, the second under the same name with
// "-dark" added.
void screenshot(QWidget& view, const QString& name)
{
    view.adjustSize();
    // Scroll bars and wrapped lines settle in posted layout requests.
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(view.grab().toImage(), name).isEmpty());
    PanelStyle dark;
    dark.appearance = Appearance::standardDark();
    // Kept so that the light palette can be put back at the end; otherwise the next screenshot of
    // the same widget would start out dark.
    const QPalette light = view.palette();
    view.setPalette(dark.palette(light));
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(view.grab().toImage(), name + u"-dark"_s).isEmpty());
    view.setPalette(light);
}

TEST_F(CalendarLinkSheetTests, ScreenshotsOfACheckAgainstTheLoopbackFeedServer)
{
    test::TemporaryHome home;
    test::FeedTestServer server;
    // A fixed time, given to both the feed and the store, so that the count and the pictures are
    // the same on every run.
    const Instant now = *Iso8601::parse(u"2025-12-01T09:00:00Z"_s);
    server.setRoute(u"/team.ics"_s, test::FeedTestServer::Route(200, teamFeed(now)));
    FeedStoreOptions options;
    // The cache lies in the temporary home, so a run neither reads nor leaves files in the user's
    // own.
    options.cacheDirectory = home.cacheHome() + u"/Vantory/CalendarLinks"_s;
    options.secrets = secrets;
    options.now = [now] { return now; };
    options.calendarZone = [] { return QTimeZone("Europe/Berlin"); };
    options.log = [](const QString&) {};
    CalendarLinkFeedStore store(options);
    LoopbackFeedStore loopback(store);

    // The address passes through three forms: the server gives http, the user is taken to paste
    // webcal, the sheet checks https, and LoopbackFeedStore turns that back into http for the
    // request.
    const QString address = server.url(u"/team.ics"_s).replace(u"http://"_s, u"webcal://"_s);
    // Built here and not through addSheet(), which would connect the sheet to the fake feed store.
    // The confirm callback accepts everything, as this test never saves.
    sheet = std::make_unique<CalendarLinkSheet>(
        new CalendarLinkSheetModel(loopback, secrets, u"#0A84FF"_s, address), [] { return QSet<Uuid>(); },
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) { return std::optional<QString>(); }, [] {},
        false, accounts);
    sheet->show();
    screenshot(*sheet, u"CalendarLinkSheet-add"_s);

    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !sheet->model().phase().is(Kind::checking); }));
    ASSERT_EQ(sheet->model().phase().kind, Kind::checked) << sheet->model().phase().failure.toStdString();
    EXPECT_EQ(sheet->checkResult()->text(), u"12 events in the next 2 weeks"_s);
    // A feed's name is text, never markup.
    EXPECT_EQ(sheet->nameField()->text(), u"<img src=x> Team & Co"_s);
    EXPECT_EQ(sheet->primaryButton()->text(), u"Add Calendar"_s);
    // The new rows change the layout in posted requests; before they have run, the scroll bar's
    // visibility would still be that of the old content.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->scrollArea()->verticalScrollBar()->isVisible()) << "the content fits: nothing scrolls";
    screenshot(*sheet, u"CalendarLinkSheet-add-checked"_s);

    sheet->setHelpExpanded(true);
    // Goes through the enum's own list of cases, so a provider added there gets its screenshot
    // without a change here.
    for (const CalendarLinkProvider provider : EnumCases<CalendarLinkProvider>::values) {
        sheet->help()->setProvider(provider);
        screenshot(*sheet->help(), u"CalendarLinkHelp-"_s + rawValue(provider));
    }
    sheet->help()->setProvider(CalendarLinkProvider::google);
    // Back to the top, so that the picture does not depend on where the scroll area stood before.
    sheet->scrollArea()->verticalScrollBar()->setValue(0);
    screenshot(*sheet, u"CalendarLinkSheet-add-help"_s);
    // The sheet is a member of the fixture and would outlive the stores, which are local to this
    // test, so it is destroyed by hand. Then the store's remaining work is waited for, while the
    // server and the temporary home still exist.
    sheet.reset();
    QCoro::waitFor(store.settle());
}

TEST_F(CalendarLinkSheetTests, ScreenshotsOfEditMode)
{
    CalendarLinkSheet& view = editSheet();
    ASSERT_TRUE(spinUntil([&] { return view.model().currentLinkLoaded(); }));
    screenshot(view, u"CalendarLinkSheet-edit"_s);
    QTest::mouseClick(view.replaceButton(), Qt::LeftButton);
    type(view.urlField(), u"https://calendar.google.com/calendar/ical/x/private-abc/basic.ics"_s);
    QTest::mouseClick(view.checkButton(), Qt::LeftButton);
    ASSERT_EQ(feeds.checks.size(), 1);
    // A count of 0 that is not complete, the case with its own sentence; together with the Google
    // address it puts the longest result and the warning in one picture.
    feeds.answer(0, preview(0, false));
    ASSERT_TRUE(spinUntil([&] { return view.model().phase().is(Kind::checked); }));
    EXPECT_EQ(view.checkResult()->text(), u"Too many events to count in the next 2 weeks"_s);
    screenshot(view, u"CalendarLinkSheet-edit-replaced-google"_s);
}

} // namespace
} // namespace vantory
