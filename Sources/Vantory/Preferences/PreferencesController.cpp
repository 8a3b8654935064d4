#include "Vantory/Preferences/PreferencesController.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFeedStore.h"
#include "SharedCore/FileLogger.h"
#include "Vantory/Preferences/AbsentSettingsNotice.h"

namespace vantory {

namespace {

const FileLogger logger(LogCategory::settings);

void insertLinkIDs(QSet<Uuid>& ids, const VantorySettings& settings)
{
    for (const CalendarLink& link : settings.calendars.calendarLinks)
        ids.insert(link.id);
}

} // namespace

PreferencesController::PreferencesController(Services services, PreferencesSection section, bool addCalendarLink,
                                             QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      draft_(services_.settingsStore->settings()),
      sync_(services_.settingsStore->settings()),
      ignoredPatternsDraft_(sync_.ignoredPatternsText()),
      selectedSection_(section),
      isAddingCalendarLink_(addCalendarLink)
{
    Q_ASSERT(services_.settingsStore);
    if (services_.hotkeyRegistrations) {
        hotkeyRegistrations_ = services_.hotkeyRegistrations;
    } else {
        ownHotkeyRegistrations_ = std::make_unique<HotkeyRegistrationModel>();
        hotkeyRegistrations_ = ownHotkeyRegistrations_.get();
    }
    // Before the subscription, whose first record asks it to look.
    absentSettingsNotice_ = new AbsentSettingsNotice(*services_.settingsStore, services_.calendarLinkSecrets,
                                                     services_.calendarLinkStore, this);
    connect(absentSettingsNotice_, &AbsentSettingsNotice::changed, this, &PreferencesController::publishStatus);
    // The current record arrives at once and equals the stored copy: nothing changes then.
    storeSubscription_ =
        services_.settingsStore->subscribe(this, [this](const VantorySettings& record) { storeChanged(record); });
    readAgainConnection_ = connect(services_.settingsStore, &SettingsStore::storedSettingsReadAgain, this,
                                   &PreferencesController::storedSettingsReadAgain);
    if (services_.navigator)
        navigatorConnection_ = connect(services_.navigator, &PreferencesNavigator::requested, this,
                                       &PreferencesController::applyNavigatorRequest);
    if (services_.calendarAccess)
        connect(services_.calendarAccess, &CalendarAccessController::accessChanged, this,
                &PreferencesController::calendarListChanged);
}

PreferencesController::~PreferencesController() = default;

void PreferencesController::editDraft(const std::function<void(VantorySettings&)>& change)
{
    followStoredRecord();
    VantorySettings record = draft_;
    change(record);
    setDraft(record);
}

void PreferencesController::setDraft(const VantorySettings& record)
{
    if (record == draft_)
        return;
    draft_ = record;
    Q_EMIT draftChanged();
    perform(sync_.draftEdited(draft_));
    publishStatus();
}

void PreferencesController::applyApplicationChange(const std::function<void(VantorySettings&)>& change)
{
    SettingsStore& store = *services_.settingsStore;
    VantorySettings changed = store.settings();
    change(changed);
    if (changed == store.settings())
        return;
    // An update: made on whatever record the store finds first (one put back, replaced or removed
    // since), never refused for it, and never the user's. No link leaves the settings, so no
    // clean-up follows.
    if (const std::optional<QString> error = store.update(change)) {
        logger.notice([&] { return QStringLiteral("A change of Vantory's own was not saved: ") + *error; });
        return;
    }
    if (services_.onSettingsChanged)
        services_.onSettingsChanged();
}

void PreferencesController::followStoredRecord()
{
    // A closed window no longer hears of the store's records: made on the copy it kept, a change
    // would write every other setting back as it was then (a meeting hidden since, the reminder
    // tip's choice, a record taken up from outside). Open, the copy follows the store already.
    sync_.storeChanged(services_.settingsStore->settings());
    adoptSyncedDraft();
}

void PreferencesController::perform(const SettingsDraftSync::Effect& effect)
{
    if (effect.isSave())
        (void)performSave(effect.record());
}

std::optional<QString> PreferencesController::performSave(const VantorySettings& record, SettingsStore::Origin origin)
{
    const std::optional<QString> error = saveRecord(record, origin);
    if (error) {
        sync_.saveFailed(*error);
    } else {
        sync_.saveSucceeded(record);
        if (services_.onSettingsChanged)
            services_.onSettingsChanged();
    }
    publishStatus();
    return error;
}

std::optional<QString> PreferencesController::saveRecord(const VantorySettings& record, SettingsStore::Origin origin)
{
    SettingsStore& store = *services_.settingsStore;
    return saveThroughCleanup([&] { return store.save(record, origin); });
}

std::optional<QString> PreferencesController::saveThroughCleanup(const std::function<std::optional<QString>()>& body)
{
    if (!services_.calendarLinkStore || !services_.calendarLinkSecrets)
        return body();
    // The pass it may queue is neither awaited nor kept.
    return CalendarLinkCleanup::save(
               linksToKeep(), services_.calendarLinkSecrets, *services_.calendarLinkStore, *services_.settingsStore,
               services_.cleanupLog ? services_.cleanupLog : &CalendarLinkCleanup::defaultLog, body)
        .error;
}

void PreferencesController::adoptSyncedDraft()
{
    if (!(draft_ == sync_.draft())) {
        draft_ = sync_.draft();
        Q_EMIT draftChanged();
    }
    if (ignoredPatternsDraft_ != sync_.ignoredPatternsText()) {
        ignoredPatternsDraft_ = sync_.ignoredPatternsText();
        Q_EMIT ignoredPatternsDraftChanged();
    }
    publishStatus();
}

CalendarLinkCleanup::KeepFunction PreferencesController::linksToKeep() const
{
    // Read when the pass runs, possibly after later edits or after the window went away.
    return [self = QPointer<const PreferencesController>(this), store = QPointer(services_.settingsStore)] {
        QSet<Uuid> ids;
        if (store)
            insertLinkIDs(ids, store->settings());
        if (self) {
            insertLinkIDs(ids, self->sync_.draft());
            insertLinkIDs(ids, self->draft_);
        }
        return ids;
    };
}

void PreferencesController::editIgnoredPatterns(const QString& text)
{
    if (text == sync_.ignoredPatternsText())
        return;
    followStoredRecord();
    const SettingsDraftSync::Effect effect = sync_.ignoredPatternsEdited(text);
    perform(effect);
    // The editor keeps the text as typed; the draft takes the parsed patterns.
    adoptSyncedDraft();
    publishStatus();
}

void PreferencesController::resetToDefaults()
{
    // Refused, the reset changes nothing, the login item included.
    if (refuseChangeTheStoreWouldRefuse())
        return;
    const LaunchAtLoginStatus before = launchAtLoginStatus_;
    if (changeLaunchAtLogin(false))
        return;
    VantorySettings record = VantorySettings::defaults();
    // A login item that could not be removed stays visible in the new settings.
    record.general.launchAtLogin = isOn(launchAtLoginStatus_);
    (void)sync_.draftEdited(record);
    (void)sync_.ignoredPatternsEdited(SettingsDraftSync::text(record.calendars.ignoredTitlePatterns));
    SettingsStore& store = *services_.settingsStore;
    const std::optional<QString> error = saveThroughCleanup([&] { return store.resetToDefaults(record); });
    if (error) {
        // The settings stay as they were: so does the login item, and the draft mirrors it again.
        sync_.discardDraft();
        if (isOn(before) != isOn(launchAtLoginStatus_))
            (void)changeLaunchAtLogin(isOn(before));
        sync_.saveFailed(*error);
    } else {
        sync_.saveSucceeded(record);
        if (services_.onSettingsChanged)
            services_.onSettingsChanged();
    }
    adoptSyncedDraft();
    publishStatus();
}

bool PreferencesController::refuseChangeTheStoreWouldRefuse()
{
    const std::optional<QString> refusal = services_.settingsStore->takeUpBeforeChange();
    if (!refusal)
        return false;
    sync_.saveFailed(*refusal);
    adoptSyncedDraft();
    publishStatus();
    return true;
}

void PreferencesController::setSelectedSection(PreferencesSection section)
{
    if (section == selectedSection_)
        return;
    selectedSection_ = section;
    Q_EMIT selectedSectionChanged();
}

void PreferencesController::setDisclosed(PreferencesDisclosure group, bool open)
{
    if (open == isDisclosed(group))
        return;
    if (open)
        expandedDisclosures_.insert(group);
    else
        expandedDisclosures_.remove(group);
    Q_EMIT disclosureChanged(group);
}

void PreferencesController::setInstalledNativeBundleIDs(const QSet<QString>& ids)
{
    if (ids == installedNativeBundleIDs_)
        return;
    installedNativeBundleIDs_ = ids;
    Q_EMIT installedNativeBundleIDsChanged();
}

void PreferencesController::readLaunchAtLoginStatus()
{
    if (!services_.hooks.readLaunchAtLoginStatus)
        return;
    readLaunchAtLoginStatusOnly();
    // What the window found, not a change of the user's.
    const bool on = isOn(launchAtLoginStatus_);
    applyApplicationChange([on](VantorySettings& settings) { settings.general.launchAtLogin = on; });
}

void PreferencesController::readLaunchAtLoginStatusOnly()
{
    if (!services_.hooks.readLaunchAtLoginStatus)
        return;
    const LaunchAtLoginStatus status = services_.hooks.readLaunchAtLoginStatus();
    if (status != launchAtLoginStatus_) {
        launchAtLoginStatus_ = status;
        Q_EMIT launchAtLoginChanged();
    }
}

void PreferencesController::setLaunchAtLogin(bool on)
{
    if (!action(launchAtLoginStatus_, on) || !services_.hooks.performLaunchAtLogin)
        return;
    // The item follows the settings: a change the store would refuse reaches neither.
    if (refuseChangeTheStoreWouldRefuse())
        return;
    (void)changeLaunchAtLogin(on);
}

std::optional<QString> PreferencesController::changeLaunchAtLogin(bool on)
{
    const std::optional<LaunchAtLoginAction> needed = action(launchAtLoginStatus_, on);
    if (!needed || !services_.hooks.performLaunchAtLogin)
        return std::nullopt;
    const bool wasOn = isOn(launchAtLoginStatus_);
    performLaunchAtLogin(*needed);
    const std::optional<QString> error = mirrorLaunchAtLoginIntoDraft();
    if (!error || isOn(launchAtLoginStatus_) == wasOn)
        return error;
    // The settings could not follow the item: the item goes back, so that the two still agree.
    if (const std::optional<LaunchAtLoginAction> back = action(launchAtLoginStatus_, wasOn))
        performLaunchAtLogin(*back);
    VantorySettings record = draft_;
    record.general.launchAtLogin = isOn(launchAtLoginStatus_);
    (void)sync_.draftEdited(record);
    sync_.saveFailed(*error);
    adoptSyncedDraft();
    return error;
}

void PreferencesController::performLaunchAtLogin(LaunchAtLoginAction needed)
{
    const std::variant<LaunchAtLoginStatus, QString> outcome = services_.hooks.performLaunchAtLogin(needed);
    if (const auto* status = std::get_if<LaunchAtLoginStatus>(&outcome)) {
        launchAtLoginStatus_ = *status;
        launchAtLoginError_.reset();
    } else {
        if (services_.hooks.readLaunchAtLoginStatus)
            launchAtLoginStatus_ = services_.hooks.readLaunchAtLoginStatus();
        launchAtLoginError_ = QStringLiteral("Couldn't change Open at login: ") + std::get<QString>(outcome);
    }
    Q_EMIT launchAtLoginChanged();
}

std::optional<QString> PreferencesController::mirrorLaunchAtLoginIntoDraft()
{
    followStoredRecord();
    const bool on = isOn(launchAtLoginStatus_);
    if (draft_.general.launchAtLogin == on)
        return std::nullopt;
    VantorySettings record = draft_;
    record.general.launchAtLogin = on;
    const SettingsDraftSync::Effect effect = sync_.draftEdited(record);
    const std::optional<QString> error = effect.isSave() ? performSave(effect.record(), SettingsStore::Origin::user) : std::nullopt;
    adoptSyncedDraft();
    publishStatus();
    return error;
}

CalendarAccess PreferencesController::calendarAccess() const
{
    return services_.calendarAccess ? services_.calendarAccess->access() : CalendarAccess::notDetermined;
}

void PreferencesController::reloadCalendars()
{
    // The user asks to see things afresh: a settings file put back or replaced since is taken up
    // too, and the window shows it (the caption of a file set aside goes once one reads again).
    (void)services_.settingsStore->takeUpStoredRecord();
    ++calendarLoadRequest_;
    loadCalendars();
}

QSet<QString> PreferencesController::allCalendarIDs() const
{
    QSet<QString> ids;
    for (const CalendarSourceDescriptor& source : calendarSources_)
        for (const CalendarDescriptor& calendar : source.calendars)
            ids.insert(calendar.id);
    return ids;
}

QList<CalendarSourceDescriptor> PreferencesController::systemCalendarSources(
    const QList<CalendarSourceDescriptor>& sources)
{
    const QString linkPrefix = QString::fromUtf16(CalendarLink::calendarIDPrefix);
    QList<CalendarSourceDescriptor> result;
    for (const CalendarSourceDescriptor& source : sources) {
        CalendarSourceDescriptor kept{source.title, {}};
        for (const CalendarDescriptor& calendar : source.calendars)
            if (!calendar.id.startsWith(linkPrefix))
                kept.calendars.append(calendar);
        if (!kept.calendars.isEmpty())
            result.append(std::move(kept));
    }
    return result;
}

QCoro::Task<> PreferencesController::loadCalendars()
{
    const quint64 generation = ++loadGeneration_;
    const QPointer<PreferencesController> self(this);
    const std::shared_ptr<CalendarProviding> provider = services_.calendarProvider;
    if (!isLoadingCalendars_) {
        isLoadingCalendars_ = true;
        Q_EMIT calendarListChanged();
    }
    CalendarAccess access = CalendarAccess::notDetermined;
    if (provider) {
        auto request = provider->requestAccessIfNeeded();
        access = co_await request;
    }
    // A newer load, or the window's closing, took over: this one writes nothing.
    if (!self || self->loadGeneration_ != generation)
        co_return;
    calendarSources_ = access == CalendarAccess::granted ? systemCalendarSources(provider->calendarsBySource())
                                                         : QList<CalendarSourceDescriptor>();
    isLoadingCalendars_ = false;
    Q_EMIT calendarListChanged();
}

void PreferencesController::setAddingCalendarLink(bool adding)
{
    if (adding == isAddingCalendarLink_)
        return;
    isAddingCalendarLink_ = adding;
    Q_EMIT addingCalendarLinkChanged();
}

void PreferencesController::setEditingCalendarLink(const std::optional<CalendarLink>& link)
{
    if (link == editingCalendarLink_)
        return;
    editingCalendarLink_ = link;
    Q_EMIT editingCalendarLinkChanged();
}

void PreferencesController::removeCalendarLink(const CalendarLink& link)
{
    followStoredRecord();
    VantorySettings record = draft_;
    record.calendars.removeLink(link.id);
    const SettingsDraftSync::Effect effect = sync_.draftEdited(record);
    if (effect.isSave()) {
        perform(effect);
    } else if (services_.calendarLinkStore && services_.calendarLinkSecrets) {
        // Nothing to save, yet a clean-up runs all the same.
        CalendarLinkCleanup::reconcile(linksToKeep(), services_.calendarLinkSecrets, *services_.calendarLinkStore,
                                       *services_.settingsStore,
                                       services_.cleanupLog ? services_.cleanupLog : &CalendarLinkCleanup::defaultLog);
    }
    adoptSyncedDraft();
}

void PreferencesController::refreshThenShowStatus(const Uuid& linkID)
{
    [](QPointer<PreferencesController> self, Uuid id) -> QCoro::Task<> {
        // A copy: the refresh may outlive the controller and its services.
        const std::function<QCoro::Task<>(Uuid)> refresh = self->services_.refreshCalendarLink;
        if (refresh) {
            auto refreshing = refresh(id);
            co_await refreshing;
        }
        if (!self)
            co_return;
        ++self->calendarLinkStatusRequest_;
        Q_EMIT self->calendarLinkStatusRequestChanged();
    }(QPointer(this), linkID);
}

void PreferencesController::windowAppeared()
{
    if (disappeared_)
        return;
    // The window shows, and mirrors into, the settings as stored: a record changed since they were
    // last read is taken up before anything is written, and nothing is mirrored while they cannot
    // be reached, so that the user is never told of a save they did not make.
    const bool reachable = !services_.settingsStore->takeUpStoredRecord().failure;
    if (services_.hooks.installedNativeBundleIDs)
        if (const std::optional<QSet<QString>> ids = services_.hooks.installedNativeBundleIDs())
            setInstalledNativeBundleIDs(*ids);
    if (reachable)
        readLaunchAtLoginStatus();
    else
        readLaunchAtLoginStatusOnly();
    absentSettingsNotice_->look();
    loadCalendars();
}

void PreferencesController::windowDisappeared()
{
    if (disappeared_)
        return;
    disappeared_ = true;
    // The load still running writes nothing; no more requests or records reach this window.
    ++loadGeneration_;
    disconnect(storeSubscription_);
    disconnect(readAgainConnection_);
    disconnect(navigatorConnection_);
    absentSettingsNotice_->stop();
    sync_.discardDraft();
    adoptSyncedDraft();
    publishStatus();
    if (services_.calendarLinkStore && services_.calendarLinkSecrets)
        CalendarLinkCleanup::reconcileSaved(
            *services_.settingsStore, services_.calendarLinkSecrets, *services_.calendarLinkStore,
            services_.cleanupLog ? services_.cleanupLog : &CalendarLinkCleanup::defaultLog);
}

void PreferencesController::applyNavigatorRequest(const PreferencesNavigator::Request& request)
{
    setSelectedSection(request.section);
    // While a link is being edited only the section changes.
    if (request.addCalendarLink && !editingCalendarLink_)
        setAddingCalendarLink(true);
}

void PreferencesController::storeChanged(const VantorySettings& record)
{
    // A record removed from outside, or the application's own change on the defaults standing in.
    absentSettingsNotice_->look();
    sync_.storeChanged(record);
    adoptSyncedDraft();
    publishStatus();
}

void PreferencesController::storedSettingsReadAgain()
{
    // The draft was made on the defaults that stood in for the settings just read: saved, its
    // sections would replace the user's own, calendar links included.
    sync_.discardDraft();
    adoptSyncedDraft();
}

std::optional<QString> PreferencesController::caption() const
{
    if (std::optional<QString> error = sync_.saveError())
        return error;
    if (const std::optional<StoredRecordChange>& found = services_.settingsStore->unreadableRecord())
        return found->takenUp();
    return absentSettingsNotice_->text();
}

void PreferencesController::publishStatus()
{
    const std::optional<StoredRecordChange>& found = services_.settingsStore->unreadableRecord();
    std::optional<QString> notice = absentSettingsNotice_->text();
    if (sync_.status() == publishedStatus_ && found == publishedUnreadableRecord_
        && notice == publishedAbsentSettingsNotice_)
        return;
    publishedStatus_ = sync_.status();
    publishedUnreadableRecord_ = found;
    publishedAbsentSettingsNotice_ = std::move(notice);
    Q_EMIT syncStatusChanged();
}

} // namespace vantory
