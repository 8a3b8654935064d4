#pragma once

#include "LauncherCore/Links/MeetingPlatform.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vantory {

class DisclosureButton;
class BookmarksEditor;
class PreferencesController;
class PreferencesFormSection;
class ShortcutRecorder;
class ShortcutRows;

// The Joining section: where meeting links open (the browser, and per platform that browser,
// another one or the platform's installed app), auto-join, the service the new-meeting shortcut
// starts with its custom address, and the bookmarks. The installed apps are read again, and the
// open behaviour normalised against them, whenever the pane is shown and whenever the application
// becomes active while it is.
class JoiningPane : public QWidget {
    Q_OBJECT

public:
    explicit JoiningPane(PreferencesController& controller, QWidget* parent = nullptr);

    // Reads the installed apps (a failed read keeps the set shown so far and changes nothing) and
    // rewrites the stored open behaviour against them when that changes it, as the application's
    // own change.
    void refreshInstalledApps();

    // The parts, for tests.
    QComboBox* browserPicker() const { return browser_; }
    // The picker of a platform, in the main list or under "Other platforms".
    QComboBox* platformPicker(MeetingPlatform platform) const { return pickers_.value(platform); }
    const QList<MeetingPlatform>& mainPlatforms() const { return mainPlatforms_; }
    DisclosureButton* otherPlatformsToggle() const { return otherToggle_; }
    QWidget* otherPlatformsGroup() const { return otherGroup_; }
    QCheckBox* autoJoinToggle() const { return autoJoin_; }
    QComboBox* startsPicker() const { return starts_; }
    // The Join section, whose footer promises shortcuts in every app only where the session allows them.
    PreferencesFormSection* joinSection() const { return joinSection_; }
    QLineEdit* customURLField() const { return customURL_; }
    QLabel* customURLCaption() const { return customCaption_; }
    BookmarksEditor* bookmarksEditor() const { return bookmarks_; }
    // The recorders of the join and new-meeting shortcuts, in that order.
    QList<ShortcutRecorder*> shortcutRecorders() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDraft();
    void rebuildPlatformPickers(const QList<MeetingPlatform>& main, const QList<MeetingPlatform>& other);
    QWidget* makePlatformRow(MeetingPlatform platform, QWidget* parent);
    void showPlatformChoice(MeetingPlatform platform);
    void showOtherPlatformsDisclosure();
    void showNewMeeting();
    void showJoinFooter();

    PreferencesController& controller_;
    QComboBox* browser_ = nullptr;
    QVBoxLayout* mainRows_ = nullptr;
    QWidget* otherBlock_ = nullptr;
    DisclosureButton* otherToggle_ = nullptr;
    QWidget* otherGroup_ = nullptr;
    QVBoxLayout* otherRows_ = nullptr;
    QMap<MeetingPlatform, QComboBox*> pickers_;
    QList<QWidget*> pickerRows_;
    QList<MeetingPlatform> mainPlatforms_;
    QList<MeetingPlatform> otherPlatforms_;
    QSet<QString> pickersInstalled_;
    bool pickersBuilt_ = false;
    PreferencesFormSection* joinSection_ = nullptr;
    ShortcutRows* joinShortcuts_ = nullptr;
    ShortcutRows* newMeetingShortcuts_ = nullptr;
    QCheckBox* autoJoin_ = nullptr;
    QComboBox* starts_ = nullptr;
    QLineEdit* customURL_ = nullptr;
    QLabel* customCaption_ = nullptr;
    BookmarksEditor* bookmarks_ = nullptr;
};

} // namespace vantory
