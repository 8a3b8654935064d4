#include "Platform/X11/KeyboardLayoutKeyLabel.h"
#include "Platform/X11/Server/X11TestClient.h"
#include "Platform/X11/X11Connection.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "Vantory/Preferences/ShortcutRecorder.h"

#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::X11TestClient;

// How long a key or a focus change may take to arrive on a busy machine.
constexpr int keyTimeout = 30'000;

// The shortcut recorder fed by a real keyboard: keys pressed through XTest reach the dialog the
// way a user's do, with the modifier presses X11 reports on their own.
class ShortcutRecorderKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<std::string> why = test::whyNoWindowManagerSession())
            GTEST_SKIP() << *why;
        ASSERT_TRUE(client_.isConnected());
        connection_ = X11Connection::open();
        ASSERT_TRUE(connection_);
        labels_ = std::make_unique<KeyboardLayoutKeyLabel>(connection_.get());

        auto* layout = new QVBoxLayout(&dialog_);
        recorder_ = new ShortcutRecorder(HotkeyAction::togglePopover, model_, labels_.get(), &dialog_);
        recorder_->setText(u"cmd+shift+j"_s);
        auto* ok = new QPushButton(u"OK"_s, &dialog_);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog_, &QDialog::accept);
        layout->addWidget(recorder_);
        layout->addWidget(ok);
        QObject::connect(recorder_, &ShortcutRecorder::textEdited, [this](const QString& text) { edits_ << text; });
        dialog_.setGeometry(100, 100, 360, 120);
        dialog_.show();
        dialog_.activateWindow();
        // Keys pressed before the focus has settled are lost, or the recorder sees the focus
        // leave and stops.
        ASSERT_TRUE(client_.waitUntilFocused(dialog_, keyTimeout));
    }

    void TearDown() override
    {
        EXPECT_EQ(model_.activeRecorderCount(), 0);
        if (french_) {
            EXPECT_EQ(QProcess::execute(u"setxkbmap"_s, {u"us"_s}), 0);
        }
    }

    X11TestClient client_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<KeyboardLayoutKeyLabel> labels_;
    HotkeyRegistrationModel model_;
    QDialog dialog_;
    ShortcutRecorder* recorder_ = nullptr;
    QStringList edits_;
    bool french_ = false;
};

TEST_F(ShortcutRecorderKeyboardTest, ModifiersAloneAreIgnoredAndAKeyWithSuperRecordsItsPlace)
{
    QSignalSpy beeps(recorder_, &ShortcutRecorder::keyRejected);
    recorder_->startRecording();
    client_.tap("LFSH");
    client_.tap("LWIN");
    // Return beeps and never reaches the default button; the lone modifiers before it did not beep.
    client_.tap("RTRN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return beeps.size() >= 1; }, keyTimeout));
    // Read once the dialog has had every key.
    ASSERT_TRUE(client_.waitForApplication(keyTimeout)) << "the application never answered a ping";
    EXPECT_EQ(beeps.size(), 1);
    EXPECT_TRUE(recorder_->isRecording());
    EXPECT_EQ(dialog_.result(), QDialog::Rejected);

    client_.chord({"LWIN", "LFSH", "AD09"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edits_.isEmpty(); }, keyTimeout));
    EXPECT_EQ(edits_, QStringList{u"cmd+shift+o"_s});
    EXPECT_FALSE(recorder_->isRecording());
    EXPECT_EQ(recorder_->buttonText(), u"Super+Shift+O"_s);

    // On a French layout the key right of Tab prints A: the shortcut names its place.
    ASSERT_EQ(QProcess::execute(u"setxkbmap"_s, {u"fr"_s}), 0);
    french_ = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels_->label(12) == u"A"_s; }, keyTimeout));
    recorder_->startRecording();
    client_.chord({"LWIN", "AD01"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits_.size() == 2; }, keyTimeout));
    EXPECT_EQ(edits_.last(), u"cmd+q"_s);
    EXPECT_EQ(recorder_->buttonText(), u"Super+A"_s);

    // Escape ends recording without a change.
    recorder_->startRecording();
    client_.tap("ESC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder_->isRecording(); }, keyTimeout));
    EXPECT_EQ(edits_.size(), 2);
    EXPECT_EQ(recorder_->text(), u"cmd+q"_s);
    EXPECT_TRUE(dialog_.isVisible());
}

} // namespace
} // namespace vantory
