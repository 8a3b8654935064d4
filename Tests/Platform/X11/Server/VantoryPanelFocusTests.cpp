#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/WindowKeyRecorder.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/MenuBar/MeetingPresenter.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderSplitButton.h"
#include "Vantory/Notifications/ReminderStackView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::WindowKeyRecorder;
using test::X11TestClient;

// How long a window, a click or a key may take to arrive on a busy machine.
constexpr int timeout = 30'000;

// The meeting detail panel on a real X server under a real window manager: it comes up beside the
// status item and above the other windows, while the window the user types in keeps the focus;
// a click in it gives it the keyboard, however it was opened (from the list, or from a reminder
// card's menu).
class VantoryPanelFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        editor_.setWindowTitle(u"Editor"_s);
        line_ = new QLineEdit(&editor_);
        (new QVBoxLayout(&editor_))->addWidget(line_);
        editor_.setGeometry(100, 300, 400, 200);
        editor_.show();
        editor_.activateWindow();
        ASSERT_TRUE(client_.waitUntilFocused(editor_, timeout));
        line_->setFocus();
    }

    // The status item at the right end of the screen's top edge: the panel opens to its left.
    QRect statusItem() const
    {
        const QRect screen = editor_.screen()->availableGeometry();
        return QRect(screen.right() - 40, screen.top(), 30, 24);
    }

    // Shown, above the others, and the editor still has the focus: typing reaches it.
    ::testing::AssertionResult shownWithoutTakingTheFocus(VantoryPanel& panel)
    {
        if (!QTest::qWaitForWindowExposed(&panel, timeout))
            return ::testing::AssertionFailure() << "the panel was never shown";
        // The focus is read once the window manager has handled the showing, and any activation the
        // application asked for with it: a focus that would move has moved by then.
        if (!client_.waitForWindowManagerAndApplication(timeout))
            return ::testing::AssertionFailure() << "the window manager never answered";
        if (client_.inputFocus() != editor_.winId() || client_.activeWindow() != editor_.winId() || !line_->hasFocus()
            || panel.isActiveWindow())
            return ::testing::AssertionFailure() << "showing the panel took the focus";
        if (!client_.hasWindowState(quint32(panel.winId()), "_NET_WM_STATE_ABOVE"))
            return ::testing::AssertionFailure() << "the panel is not kept above";
        line_->clear();
        client_.tap("AC01");
        if (!QTest::qWaitFor([&] { return line_->text() == u"a"_s; }, timeout))
            return ::testing::AssertionFailure() << "typing no longer reaches the editor";
        line_->clear();
        return ::testing::AssertionSuccess();
    }

    // After a click in it the panel has the keyboard: Tab moves through its controls, Escape reaches
    // it, and none of it goes to the editor.
    ::testing::AssertionResult hasTheKeyboard(VantoryPanel& panel)
    {
        if (!client_.waitUntilFocused(panel, timeout))
            return ::testing::AssertionFailure() << "the click never gave the panel the keyboard";
        const auto inPanel = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus->window() == &panel ? focus : nullptr;
        };
        QWidget* before = inPanel();
        for (int step = 1; step <= 2; ++step) {
            client_.tap("TAB");
            if (!QTest::qWaitFor([&] { return inPanel() && inPanel() != before; }, timeout))
                return ::testing::AssertionFailure() << "Tab number " << step << " never moved the focus in the panel";
            before = inPanel();
        }
        WindowKeyRecorder escapes(panel, Qt::Key_Escape);
        client_.tap("ESC");
        if (!QTest::qWaitFor([&] { return escapes.count > 0; }, timeout))
            return ::testing::AssertionFailure() << "Escape never reached the panel";
        if (!line_->text().isEmpty())
            return ::testing::AssertionFailure() << "the editor got keys meant for the panel";
        return ::testing::AssertionSuccess();
    }

    // The window manager's stacking order, bottom to top, with the windows named that a message is about.
    std::string stacking(const QList<std::pair<quint32, const char*>>& named)
    {
        std::string text = "the stacking order, bottom to top:";
        for (const quint32 window : client_.stackingOrder()) {
            text += ' ' + QString::number(window, 16).prepend(u"0x"_s).toStdString();
            for (const auto& [id, name] : named)
                if (id == window)
                    text += std::string(" (") + name + ')';
        }
        return text;
    }

    // The detail panel beside a status item, and the reminder cards wired as the status item
    // controller wires them: a card's Show Details or body click closes the card and opens the detail.
    struct DetailAndCards {
        DetailAndCards(SettingsStore& store, QRect item) : presenter(store, [item] { return item; }, {})
        {
            ReminderCardCallbacks callbacks;
            callbacks.onOpenDetail = [this](const Meeting& meeting) {
                cards->closeReminders(meeting.id());
                presenter.openDetail(meeting);
            };
            cards = std::make_unique<NotificationPanelController>(store, callbacks);
        }
        MeetingPresenter presenter;
        std::unique_ptr<NotificationPanelController> cards;
    };

    // Presents the meeting's reminder card and waits until it has slid in and come to rest, so that
    // a click aims at where it stays. Null, with a failure, if it never does.
    NotificationCardView* cardAtRest(NotificationPanelController& cards, const Meeting& meeting)
    {
        cards.present(NotificationPanelKind::calendar(meeting), 0);
        if (!cards.panel() || !QTest::qWaitForWindowExposed(cards.panel(), timeout)) {
            ADD_FAILURE() << "the card's panel was never shown";
            return nullptr;
        }
        const Uuid id = cards.model().cards().constFirst().id;
        if (!QTest::qWaitFor(
                [&] { return cards.stackView()->currentPose(id) == ReminderStackView::targetPose(0, 1, false); },
                timeout)) {
            ADD_FAILURE() << "the card never came to rest";
            return nullptr;
        }
        NotificationCardView* card = cards.stackView()->cardViews().value(0);
        if (!card)
            ADD_FAILURE() << "no card in the stack";
        return card;
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    X11TestClient client_;
    QWidget editor_;
    QLineEdit* line_ = nullptr;
};

TEST_F(VantoryPanelFocusTest, TheDetailPanelShowsWithoutTakingTheFocusAndAClickGivesItTheKeyboard)
{
    const QRect item = statusItem();
    QStringList events;
    MeetingPresenter presenter(
        store_, [item] { return item; },
        {.onJoin = [&](const Meeting& m) { events << u"join "_s + m.id(); }, .onDismissMeeting = {}, .onCommit = {}});
    presenter.openDetail(test::soonMeeting());
    VantoryPanel* panel = presenter.detailPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(shownWithoutTakingTheFocus(*panel));
    EXPECT_EQ(panel->frameGeometry(), QRect(item.left() - 8 - 380, item.bottom() + 1, 380, 520));

    // A click on Join joins, and the panel has the keyboard from then on.
    auto* view = qobject_cast<MeetingDetailView*>(panel->contentWidget());
    ASSERT_TRUE(view && view->joinButton());
    const QPoint target = view->joinButton()->mapToGlobal(view->joinButton()->rect().center());
    client_.click(target.x(), target.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, timeout));
    EXPECT_EQ(events, QStringList{u"join E1"_s});
    EXPECT_TRUE(hasTheKeyboard(*panel));

    // The editor raised again: the panel stays above it. Read once the window manager has handled the
    // raise (which may activate the editor), and then what the application asked of it in answer.
    editor_.raise();
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(client_.waitForWindowManagerAndApplication(timeout)) << "the window manager never answered";
    EXPECT_TRUE(client_.hasWindowState(quint32(panel->winId()), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(client_.isStackedAbove(quint32(panel->winId()), quint32(editor_.winId())))
        << "the panel is not above the editor; "
        << stacking({{quint32(panel->winId()), "the panel"}, {quint32(editor_.winId()), "the editor"}});
}

TEST_F(VantoryPanelFocusTest, TheDetailOpenedFromACardsMenuTakesTheKeyboardOnAClick)
{
    DetailAndCards both(store_, statusItem());
    MeetingPresenter& presenter = both.presenter;

    // Join ▾, then Show Details.
    NotificationCardView* card = cardAtRest(*both.cards, test::soonMeeting());
    ASSERT_TRUE(card);
    QWidget* chevron = card->primaryButton()->chevronButton();
    const QPoint arrow = chevron->mapToGlobal(chevron->rect().center());
    client_.click(arrow.x(), arrow.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->openMenu() && card->openMenu()->isVisible(); }, timeout));
    QMenu* menu = card->openMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, timeout));
    QAction* showDetails = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == u"Show Details"_s)
            showDetails = action;
    ASSERT_TRUE(showDetails) << "no Show Details in the card's menu";
    const QPoint entry = menu->mapToGlobal(menu->actionGeometry(showDetails).center());
    client_.click(entry.x(), entry.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.detailPanel() != nullptr; }, timeout))
        << "Show Details never opened the detail";
    VantoryPanel* panel = presenter.detailPanel();
    ASSERT_TRUE(shownWithoutTakingTheFocus(*panel));

    // A click on the panel's text gives it the keyboard.
    auto* view = qobject_cast<MeetingDetailView*>(panel->contentWidget());
    ASSERT_TRUE(view && view->timeLabel());
    const QPoint text = view->timeLabel()->mapToGlobal(view->timeLabel()->rect().center());
    client_.click(text.x(), text.y());
    EXPECT_TRUE(hasTheKeyboard(*panel));
}

// With the detail open, the user goes back to the window they type in and opens another meeting:
// from the list (its row calls the presenter as here) or with a click on a reminder card's body.
// The open panel shows that meeting, above the other windows, and the keyboard stays where it was.
TEST_F(VantoryPanelFocusTest, OpeningAnotherMeetingIntoTheOpenDetailLeavesTheKeyboardWhereItWas)
{
    // At the left end of the screen, so that the detail stays clear of the cards at the right.
    const QRect screen = editor_.screen()->availableGeometry();
    const QRect item(screen.left() + 10, screen.top(), 30, 24);
    DetailAndCards both(store_, item);
    MeetingPresenter& presenter = both.presenter;

    presenter.openDetail(test::soonMeeting());
    VantoryPanel* panel = presenter.detailPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(shownWithoutTakingTheFocus(*panel));
    // Another window kept above the others, as the detail is, that never takes the focus either:
    // a new one comes up over the detail before each opening.
    std::unique_ptr<QWidget> onTop;

    const auto fromTheList = [&](const Meeting& meeting) { presenter.openDetail(meeting); };
    const auto fromACard = [&](const Meeting& meeting) {
        NotificationCardView* card = cardAtRest(*both.cards, meeting);
        ASSERT_TRUE(card);
        const QPoint body = card->mapToGlobal(card->statusTextRect().center().toPoint());
        client_.click(body.x(), body.y());
    };
    const struct {
        const char* name;
        std::function<void(const Meeting&)> open;
        Meeting meeting;
    } cases[] = {
        {"a row of the list", fromTheList, test::soonMeeting(1200, u"E2"_s, u"Budget"_s)},
        {"a card's body", fromACard, test::soonMeeting(1800, u"E3"_s, u"Retro"_s)},
        {"a row of the list again", fromTheList, test::soonMeeting(2400, u"E4"_s, u"Planning"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back in the editor, which comes to the front; the other window comes up above the detail.
        editor_.raise();
        editor_.activateWindow();
        ASSERT_TRUE(client_.waitUntilFocused(editor_, timeout));
        onTop = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                       | Qt::WindowDoesNotAcceptFocus);
        onTop->setAttribute(Qt::WA_ShowWithoutActivating);
        onTop->setGeometry(panel->geometry().center().x(), panel->geometry().center().y(), 200, 100);
        onTop->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(onTop.get(), timeout));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return client_.isStackedAbove(quint32(onTop->winId()), quint32(panel->winId())); }, timeout));
        c.open(c.meeting);
        if (::testing::Test::HasFatalFailure())
            return;
        const auto shows = [&] {
            const auto* view = qobject_cast<MeetingDetailView*>(panel->contentWidget());
            return view && view->meeting().id() == c.meeting.id();
        };
        ASSERT_TRUE(QTest::qWaitFor(shows, timeout)) << "the detail never showed the other meeting";
        ASSERT_EQ(presenter.detailPanel(), panel) << "the open panel was not reused";
        EXPECT_TRUE(shownWithoutTakingTheFocus(*panel));
        const quint32 detail = quint32(panel->winId()), editor = quint32(editor_.winId()),
                      other = quint32(onTop->winId());
        const QList<std::pair<quint32, const char*>> named = {
            {detail, "the detail"}, {editor, "the editor"}, {other, "the other window kept above"}};
        // The window manager restacks when it gets to it; each check below says how it failed.
        (void)QTest::qWaitFor(
            [&] { return client_.isStackedAbove(detail, editor) && client_.isStackedAbove(detail, other); }, timeout);
        EXPECT_TRUE(client_.isStackedAbove(detail, editor))
            << "the detail is not above the editor; " << stacking(named);
        EXPECT_TRUE(client_.isStackedAbove(detail, other))
            << "the detail did not come to the front; " << stacking(named);
    }
    test::saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                         u"detail-opened-into-"_s + qEnvironmentVariable("VANTORY_X11_WINDOW_MANAGER"));
}

} // namespace
} // namespace vantory
