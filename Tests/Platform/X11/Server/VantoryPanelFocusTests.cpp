#include "LauncherCore/Meetings/SoonMeeting.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/MenuBar/MeetingPresenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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

// The meeting detail panel on a real X server under a real window manager: it comes up beside the
// status item and above the other windows, while the window the user types in keeps the focus,
// also when one of the panel's buttons is clicked.
class VantoryPanelFocusTest : public ::testing::Test {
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

TEST_F(VantoryPanelFocusTest, ShowingAndClickingTheDetailPanelKeepsTheFocusInAnotherWindow)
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

    // The status item at the right end of the screen's top edge: the panel opens to its left.
    const QRect screen = editor.screen()->availableGeometry();
    const QRect item(screen.right() - 40, screen.top(), 30, 24);
    QStringList events;
    MeetingPresenter presenter(
        store_, [item] { return item; },
        {.onJoin = [&](const Meeting& m) { events << u"join "_s + m.id(); }, .onDismissMeeting = {}, .onCommit = {}});
    presenter.openDetail(test::soonMeeting());
    VantoryPanel* panel = presenter.detailPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, timeout));
    // Give the window manager time to act on the new window.
    QTest::qWait(500);
    EXPECT_EQ(client_.activeWindow(), editor.winId());
    EXPECT_TRUE(editor.isActiveWindow());
    EXPECT_TRUE(line->hasFocus());
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_TRUE(client_.hasWindowState(quint32(panel->winId()), "_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(panel->frameGeometry(), QRect(item.left() - 8 - 380, item.bottom() + 1, 380, 520));

    // A click on Join joins, and the focus stays where it was.
    auto* view = qobject_cast<MeetingDetailView*>(panel->contentWidget());
    ASSERT_TRUE(view && view->joinButton());
    const QPoint target = view->joinButton()->mapToGlobal(view->joinButton()->rect().center());
    client_.click(target.x(), target.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, timeout));
    EXPECT_EQ(events, QStringList{u"join E1"_s});
    QTest::qWait(300);
    EXPECT_EQ(client_.activeWindow(), editor.winId());
    EXPECT_TRUE(line->hasFocus());

    // Typing still reaches the editor.
    client_.tap("AC01");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line->text().isEmpty(); }, timeout));
    EXPECT_EQ(line->text(), u"a"_s);

    // The editor raised again: the panel stays above it.
    editor.raise();
    client_.sync();
    QTest::qWait(200);
    EXPECT_TRUE(client_.hasWindowState(quint32(panel->winId()), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(panel->isVisible());
}

} // namespace
} // namespace vantory
