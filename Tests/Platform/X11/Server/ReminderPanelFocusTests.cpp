#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/NotificationPanelController.h"
#include "Vantory/Notifications/ReminderSplitButton.h"
#include "Vantory/Notifications/ReminderStackView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::X11TestClient;

// How long a window, a click or a key may take to arrive on a busy machine.
constexpr int timeout = 30'000;

// The reminder panel on a real X server under a real window manager: it comes up above the other
// windows while the window the user types in keeps the focus, also when a card's button is clicked.
class ReminderPanelFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
    }

    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    X11TestClient client_;
};

TEST_F(ReminderPanelFocusTest, ShowingAndClickingACardKeepsTheFocusInAnotherWindow)
{
    QWidget editor;
    editor.setWindowTitle(u"Editor"_s);
    auto* line = new QLineEdit(&editor);
    (new QVBoxLayout(&editor))->addWidget(line);
    editor.setGeometry(100, 300, 400, 200);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(client_.waitUntilFocused(editor, timeout));
    line->setFocus();

    QStringList events;
    ReminderCardCallbacks callbacks;
    callbacks.onSnooze = [&](const Meeting& m, int minutes) { events.append(u"snooze %1 "_s.arg(minutes) + m.id()); };
    NotificationPanelController controller(store_, callbacks);
    controller.present(NotificationPanelKind::calendar(test::soonMeeting()), 0);
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    // The focus is read once the window manager has handled the showing, and any activation the
    // application asked for with it: a focus that would move has moved by then.
    ASSERT_TRUE(client_.waitForWindowManagerAndApplication(timeout)) << "the window manager never answered";
    EXPECT_EQ(client_.inputFocus(), editor.winId());
    EXPECT_EQ(client_.activeWindow(), editor.winId());
    EXPECT_TRUE(editor.isActiveWindow());
    EXPECT_TRUE(line->hasFocus());
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_TRUE(client_.hasWindowState(quint32(panel->winId()), "_NET_WM_STATE_ABOVE"));
    // At the top right of the screen.
    const QRect screen = panel->screen()->availableGeometry();
    EXPECT_EQ(panel->frameGeometry().topRight(), screen.topRight());

    // A click on the card's Snooze button snoozes, and the focus stays where it was. The card
    // slides in: aim once it has come to rest, or the click lands where the button was.
    NotificationCardView* card = controller.stackView()->cardViews().value(0);
    ASSERT_TRUE(card);
    ASSERT_EQ(controller.model().cards().size(), 1);
    const Uuid id = controller.model().cards().constFirst().id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.stackView()->currentPose(id) == ReminderStackView::targetPose(0, 1, false); },
        timeout));
    QWidget* snooze = card->snoozeButton()->mainButton();
    const QPoint target = snooze->mapToGlobal(snooze->rect().center());
    client_.click(target.x(), target.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, timeout));
    EXPECT_EQ(events, QStringList{u"snooze 5 E1"_s});
    // Read once the window manager has handled the click, and the focus it gave for it.
    ASSERT_TRUE(client_.waitForWindowManagerAndApplication(timeout)) << "the window manager never answered";
    EXPECT_EQ(client_.inputFocus(), editor.winId());
    EXPECT_EQ(client_.activeWindow(), editor.winId());
    EXPECT_TRUE(line->hasFocus());

    // Typing still reaches the editor.
    client_.tap("AC01");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->text().isEmpty(); }, timeout));
    EXPECT_EQ(line->text(), u"a"_s);
}

} // namespace
} // namespace vantory
