#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"
#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarProviding.h"
#include "LauncherCore/Calendars/CalendarSourceDescriptor.h"
#include "SettingsCore/Preferences/LaunchAtLoginAction.h"
#include "SettingsCore/Preferences/LaunchAtLoginStatus.h"
#include "SettingsCore/Preferences/PreferencesDisclosure.h"
#include "SettingsCore/Preferences/PreferencesNavigator.h"
#include "SettingsCore/Preferences/PreferencesSection.h"
#include "SettingsCore/Record/CalendarLink.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"
#include "SettingsCore/Storage/SettingsDraftSync.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vantory {

class AbsentSettingsNotice;
class CalendarLinkFeedStore;
class KeyboardLayoutKeyLabel;

// The state of one preferences window, without its widgets: the one editing copy of the settings
// (`draft`) kept in step with the settings store through a `SettingsDraftSync`, the calendar list,
// the login item's state, the open groups and the calendar-link sheet requests. Every edit of the
// draft is saved at once; a failed save keeps the edit and shows the store's reason until the next
// edit, a successful save, a store record the draft equals, or the window's closing.
//
// GUI thread only. A window makes one controller and drops it with its view; the services given
// must outlive it (the feed store also the clean-up passes it requests).
class PreferencesController : public QObject {
    Q_OBJECT

public:
    // What the window reads of and does to the system besides the settings; each may be empty,
    // and then leaves its state at the starting value.
    struct SystemHooks {
        // The native meeting apps installed now, by bundle identifier; read each time the window shows.
        // Nothing when they cannot be read: the set shown so far stays.
        std::function<std::optional<QSet<QString>>()> installedNativeBundleIDs;
        // The login item's state as the system sees it now.
        std::function<LaunchAtLoginStatus()> readLaunchAtLoginStatus;
        // Registers or unregisters the login item: the state it produced, or the reason it failed.
        std::function<std::variant<LaunchAtLoginStatus, QString>(LaunchAtLoginAction)> performLaunchAtLogin;
    };

    struct Services {
        SettingsStore* settingsStore = nullptr;
        // Where the calendars pane's list comes from; none: the list stays empty.
        std::shared_ptr<CalendarProviding> calendarProvider;
        // The published calendar permission; none: read as not determined.
        CalendarAccessController* calendarAccess = nullptr;
        // The feed store and the link addresses: handed to the sheets and rows and to the clean-up
        // of removed links. Without a feed store no clean-up is requested.
        CalendarLinkFeedStore* calendarLinkStore = nullptr;
        std::shared_ptr<CalendarLinkSecretStoring> calendarLinkSecrets;
        // The feed store as the calendar-link sheets and rows see it. Their work may outlive the
        // window, so it must outlive every window; none: the window makes one of its own over the
        // feed store (for tests, whose feed stores outlive the sheets' work).
        CalendarLinkSheetFeedStore* calendarLinkSheetStore = nullptr;
        // Refreshes one calendar link now; empty: nothing is refreshed.
        std::function<QCoro::Task<>(Uuid)> refreshCalendarLink;
        // Told after each successful save.
        std::function<void()> onSettingsChanged;
        // The About content's update check; empty: none.
        std::function<void()> onCheckForUpdates;
        // Section and add-link requests while the window is open; none: no requests arrive.
        PreferencesNavigator* navigator = nullptr;
        // The shortcut recorders' registrations; none: the controller keeps a model of its own.
        HotkeyRegistrationModel* hotkeyRegistrations = nullptr;
        // The key caps of the keyboard layout for the shortcut recorders; none (no X server): key
        // names in upper case.
        KeyboardLayoutKeyLabel* keyboardLayout = nullptr;
        SystemHooks hooks;
        // The clean-up's log; empty: `CalendarLinkCleanup::defaultLog`.
        CalendarLinkCleanup::LogFunction cleanupLog;
    };

    // The state is built from the store's current record; nothing is saved.
    PreferencesController(Services services, PreferencesSection section, bool addCalendarLink,
                          QObject* parent = nullptr);
    ~PreferencesController() override;

    const Services& services() const { return services_; }

    // The draft and its synchronisation.

    const VantorySettings& draft() const { return draft_; }
    // The draft's write: `change` is applied to a copy of the draft as it stands on the stored
    // settings now (also once the window closed), which becomes the draft; a draft that then differs
    // from the stored record is saved at once.
    void editDraft(const std::function<void(VantorySettings&)>& change);
    // The same with a whole record, made on `draft()` as it is now.
    void setDraft(const VantorySettings& record);
    // A change the application makes by itself (the installed apps followed, the login item's state
    // mirrored in), whichever pane asks for it: made on the stored record as it is now and saved as
    // the application's, so that defaults standing in for an absent record stay so and no link is
    // cleaned up on its word. The draft takes it as any record the store announces. Refused, it
    // changes nothing and asks nothing of the user: it is made again at the next look.
    void applyApplicationChange(const std::function<void(VantorySettings&)>& change);
    SettingsDraftSync& sync() { return sync_; }
    const SettingsDraftSync& sync() const { return sync_; }
    // What the red caption says: why the last save failed, else what became of a settings file
    // this run found but could not read, until a change is saved, else what a change would cost
    // while defaults stand in for an absent record (`AbsentSettingsNotice`); nothing when all is well.
    std::optional<QString> caption() const;
    // Carries out an effect of `sync()`: a save through the calendar-link clean-up, then the sync
    // record's status from its outcome. Never copies the sync record into the draft.
    void perform(const SettingsDraftSync::Effect& effect);
    // Copies the sync record's draft and pattern text where they differ from the controller's, and
    // publishes its status. Callers that changed `sync()` by code end with it.
    void adoptSyncedDraft();
    // The save action of the calendar-link sheets: the record saved through the clean-up; the
    // store's reason on failure. The sync record is not touched.
    std::optional<QString> saveRecord(const VantorySettings& record,
                                      SettingsStore::Origin origin = SettingsStore::Origin::user);
    // The keep rule of the clean-up: the links of the store's record, of the sync record's draft and
    // of the draft, read each time it is called.
    CalendarLinkCleanup::KeepFunction linksToKeep() const;
    // The hidden-meeting patterns editor's text, exactly as typed.
    const QString& ignoredPatternsDraft() const { return ignoredPatternsDraft_; }
    // The editor's text changed: kept as typed, its patterns parsed into the draft and saved.
    void editIgnoredPatterns(const QString& text);
    // The default settings with the login item's real state; every former link is cleaned up. A
    // reset the store refuses changes nothing, the login item included.
    void resetToDefaults();

    // Navigation and groups.

    PreferencesSection selectedSection() const { return selectedSection_; }
    void setSelectedSection(PreferencesSection section);
    bool isDisclosed(PreferencesDisclosure group) const { return expandedDisclosures_.contains(group); }
    void setDisclosed(PreferencesDisclosure group, bool open);
    HotkeyRegistrationModel& hotkeyRegistrations() { return *hotkeyRegistrations_; }

    // The installed meeting apps and the login item.

    const QSet<QString>& installedNativeBundleIDs() const { return installedNativeBundleIDs_; }
    void setInstalledNativeBundleIDs(const QSet<QString>& ids);
    LaunchAtLoginStatus launchAtLoginStatus() const { return launchAtLoginStatus_; }
    const std::optional<QString>& launchAtLoginError() const { return launchAtLoginError_; }
    // Reads the login item's state and mirrors it into the draft; the error text stays.
    void readLaunchAtLoginStatus();
    // Turns the login item on or off when its state asks for it, then mirrors the outcome. A change
    // the store would refuse (its record out of reach, or another one just taken up) is not made;
    // one whose mirror cannot be saved is undone.
    void setLaunchAtLogin(bool on);
    // Makes the draft's `general.launchAtLogin` follow the login item's state after the user's switch
    // or reset, saving the change as the user's; the save's failure, if it failed. The state the
    // window found goes through `applyApplicationChange` instead.
    std::optional<QString> mirrorLaunchAtLoginIntoDraft();

    // The calendar list.

    CalendarAccess calendarAccess() const;
    const QList<CalendarSourceDescriptor>& calendarSources() const { return calendarSources_; }
    bool isLoadingCalendars() const { return isLoadingCalendars_; }
    int calendarLoadRequest() const { return calendarLoadRequest_; }
    // Takes up a stored record changed outside, then starts a new load of the calendar list; a load
    // still running writes nothing any more.
    void reloadCalendars();
    // The ids of every calendar listed.
    QSet<QString> allCalendarIDs() const;
    // The system calendars of `sources`: calendar-link calendars left out, empty sources dropped.
    static QList<CalendarSourceDescriptor> systemCalendarSources(const QList<CalendarSourceDescriptor>& sources);

    // Calendar-link sheet requests.

    bool isAddingCalendarLink() const { return isAddingCalendarLink_; }
    void setAddingCalendarLink(bool adding);
    const std::optional<CalendarLink>& editingCalendarLink() const { return editingCalendarLink_; }
    void setEditingCalendarLink(const std::optional<CalendarLink>& link);
    // Raised after each single-link refresh; the link rows read the states again.
    int calendarLinkStatusRequest() const { return calendarLinkStatusRequest_; }
    // Removes the link from the draft without asking and saves; with nothing to save a clean-up
    // still runs.
    void removeCalendarLink(const CalendarLink& link);
    // Refreshes the link, then raises `calendarLinkStatusRequest`; nothing is kept or cancelled.
    void refreshThenShowStatus(const Uuid& linkID);

    // Life cycle.

    // The window came on screen: the stored record taken up where it changed, installed apps, the
    // login item, and a first calendar load.
    void windowAppeared();
    // The window closed or its view is replaced: the unsaved draft is dropped, the calendar load
    // stopped and the stored record's links reconciled. Once; later calls do nothing.
    void windowDisappeared();
    bool hasDisappeared() const { return disappeared_; }

Q_SIGNALS:
    // After the draft changed for any reason.
    void draftChanged();
    // After the sync record's status or the settings found unreadable changed (the red caption
    // follows `caption()`).
    void syncStatusChanged();
    void ignoredPatternsDraftChanged();
    void selectedSectionChanged();
    void disclosureChanged(vantory::PreferencesDisclosure group);
    void installedNativeBundleIDsChanged();
    void launchAtLoginChanged();
    // The list, the loading mark or the access changed.
    void calendarListChanged();
    void addingCalendarLinkChanged();
    void editingCalendarLinkChanged();
    void calendarLinkStatusRequestChanged();

private:
    // Brings the sync record and the draft up to the store's record before a change is made on them.
    void followStoredRecord();
    // The save body with the clean-up; the store's reason on failure.
    std::optional<QString> saveThroughCleanup(const std::function<std::optional<QString>()>& body);
    // Saves the record and sets the sync record's status from the outcome; the store's reason.
    std::optional<QString> performSave(const VantorySettings& record,
                                       SettingsStore::Origin origin = SettingsStore::Origin::user);
    // Shows why the store would refuse a change made on the settings shown now, and says whether it
    // would; taking up a changed record replaces the draft first.
    bool refuseChangeTheStoreWouldRefuse();
    // setLaunchAtLogin without the store's look first: the mirror's save failure, the item then
    // put back.
    std::optional<QString> changeLaunchAtLogin(bool on);
    void performLaunchAtLogin(LaunchAtLoginAction action);
    void readLaunchAtLoginStatusOnly();
    void applyNavigatorRequest(const PreferencesNavigator::Request& request);
    void storeChanged(const VantorySettings& record);
    void storedSettingsReadAgain();
    // Tells the caption when the sync record's status, or the unreadable record found, differs from
    // the one it last heard.
    void publishStatus();
    QCoro::Task<> loadCalendars();

    Services services_;
    std::unique_ptr<HotkeyRegistrationModel> ownHotkeyRegistrations_;
    HotkeyRegistrationModel* hotkeyRegistrations_ = nullptr;

    VantorySettings draft_;
    SettingsDraftSync sync_;
    QString ignoredPatternsDraft_;
    PreferencesSection selectedSection_;
    QSet<PreferencesDisclosure> expandedDisclosures_;
    QSet<QString> installedNativeBundleIDs_;
    LaunchAtLoginStatus launchAtLoginStatus_ = LaunchAtLoginStatus::disabled;
    std::optional<QString> launchAtLoginError_;
    QList<CalendarSourceDescriptor> calendarSources_;
    bool isLoadingCalendars_ = false;
    int calendarLoadRequest_ = 0;
    bool isAddingCalendarLink_ = false;
    std::optional<CalendarLink> editingCalendarLink_;
    int calendarLinkStatusRequest_ = 0;
    quint64 loadGeneration_ = 0;
    bool disappeared_ = false;
    SettingsDraftSync::Status publishedStatus_ = SettingsDraftSync::Status::inSync();
    std::optional<StoredRecordChange> publishedUnreadableRecord_;
    AbsentSettingsNotice* absentSettingsNotice_ = nullptr;
    std::optional<QString> publishedAbsentSettingsNotice_;
    QMetaObject::Connection storeSubscription_;
    QMetaObject::Connection readAgainConnection_;
    QMetaObject::Connection navigatorConnection_;
};

} // namespace vantory
