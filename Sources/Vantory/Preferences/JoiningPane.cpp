/*
 * Builds the form for where meeting links open, for joining, new meetings and bookmarks, and fills
 * it from the controller's draft. A user's change goes through editDraft, and draftChanged brings
 * showDraft, which fills the form again. The installed apps are looked up when the pane is shown
 * or the application becomes active; the controller gets the set first, then the meeting app
 * settings are normalized against it. The draft and that set together decide which platforms stand
 * in the main rows, so showDraft makes the platform pickers again only when the grouping or the
 * set has changed.
 */
#include "Vantory/Preferences/JoiningPane.h"

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Launching/MeetingAppAvailability.h"
#include "LauncherCore/Links/PlatformDescriptor.h"
#include "SharedCore/WhiteSpace.h"
#include "Vantory/Preferences/BookmarksEditor.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/ShortcutRecorder.h"
#include "Vantory/Preferences/ShortcutRows.h"
#include "Vantory/Shared/SchemeTextColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

using MeetingAppAvailability::PlatformChoice;

// Pickers share one width so their column lines up.
constexpr int pickerWidth = 180;

// A picker row's value: -1 follows the default, else the OpenBehavior's position.
constexpr int followsDefaultValue = -1;

// Packs a choice into the number a picker row carries: no behavior gives -1, otherwise the enum's
// own value. No OpenBehavior may therefore have the value -1.
int valueOf(const PlatformChoice& choice)
{
    return choice.behavior ? int(*choice.behavior) : followsDefaultValue;
}

// The inverse of valueOf. The cast is unchecked, so only numbers that makePlatformRow put into a
// row may come in here.
PlatformChoice choiceOf(int value)
{
    return value == followsDefaultValue ? PlatformChoice::followsDefault()
                                        : PlatformChoice::of(static_cast<OpenBehavior>(value));
}

QString pickerTitle(MeetingPlatform platform)
{
    return platform == MeetingPlatform::unknown ? QStringLiteral("Other links") : descriptor(platform).displayName;
}

// The custom address's caption shows while the address is unusable and the user means to use it.
bool showsCustomCaption(const MeetingAppSettings& apps)
{
    if (url(CreateMeetingService::custom, apps.customCreateMeetingURL))
        return false;
    // Blanks alone do not count as an address being entered. Once the custom service is the chosen
    // one, though, even an empty field brings the caption, because the choice cannot work yet.
    return !WhiteSpace::trimmedWhitespaceAndNewlines(apps.customCreateMeetingURL).isEmpty()
           || apps.shortcutCreateMeetingServiceID == rawValue(CreateMeetingService::custom);
}

// The services "Starts" offers: the three platforms always, the custom address when usable or
// already the choice.
QList<CreateMeetingService> createMeetingServices(const MeetingAppSettings& apps)
{
    QList<CreateMeetingService> services;
    for (CreateMeetingService service : EnumCases<CreateMeetingService>::values) {
        // An unusable custom address keeps its row while it is the choice. Without the row the
        // picker would go blank as soon as the user edits the address into something incomplete.
        if (service != CreateMeetingService::custom || url(service, apps.customCreateMeetingURL)
            || apps.shortcutCreateMeetingServiceID == rawValue(CreateMeetingService::custom))
            services.append(service);
    }
    return services;
}

// Selects the row by its data, not its position. A value without a row gives index -1, which
// leaves the box with nothing selected instead of showing a wrong row.
void selectData(QComboBox* box, const QVariant& value)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(value));
}

QLabel* footerLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    PreferencesFormSection::styleAsCaption(label);
    return label;
}

} // namespace

JoiningPane::JoiningPane(PreferencesController& controller, QWidget* parent) : QWidget(parent), controller_(controller)
{
    QVBoxLayout* layout = makePreferencesForm(this);

    // Open meeting links in.
    auto* links = new PreferencesFormSection(QStringLiteral("Open meeting links in"), this);
    browser_ = new QComboBox(links);
    browser_->setFixedWidth(pickerWidth);
    // The native app is not offered as the general default; only a platform's own picker can offer
    // it, in makePlatformRow.
    for (OpenBehavior behavior : EnumCases<OpenBehavior>::values)
        if (behavior != OpenBehavior::nativeApp)
            browser_->addItem(displayName(behavior), int(behavior));
    links->addRow(QStringLiteral("Browser"), browser_);
    auto* mainBlock = new QWidget(links);
    mainRows_ = new QVBoxLayout(mainBlock);
    mainRows_->setContentsMargins(0, 0, 0, 0);
    mainRows_->setSpacing(8);
    links->addRow(mainBlock);
    otherBlock_ = new QWidget(links);
    auto* otherLayout = new QVBoxLayout(otherBlock_);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->setSpacing(8);
    otherToggle_ = new DisclosureButton(QStringLiteral("Other platforms"), 12, otherBlock_);
    // Checkable for the sake of its toggled signal, which carries the open state; the button
    // itself does not draw the checked look.
    otherToggle_->setCheckable(true);
    otherLayout->addWidget(otherToggle_);
    otherGroup_ = new QWidget(otherBlock_);
    otherRows_ = new QVBoxLayout(otherGroup_);
    otherRows_->setContentsMargins(20, 0, 0, 0);
    otherRows_->setSpacing(8);
    otherLayout->addWidget(otherGroup_);
    links->addRow(otherBlock_);
    layout->addWidget(links);

    // Join.
    auto* join = new PreferencesFormSection(QStringLiteral("Join"), this);
    joinShortcuts_ = new ShortcutRows(ShortcutPlacement::join, controller_, join);
    join->addRow(joinShortcuts_);
    autoJoin_ = new QCheckBox(QStringLiteral("Join automatically when a meeting starts"), join);
    join->addRow(autoJoin_);
    // Must be set before the next call, as showJoinFooter writes through this pointer.
    joinSection_ = join;
    showJoinFooter();
    layout->addWidget(join);

    // New meeting.
    auto* newMeeting = new PreferencesFormSection(QStringLiteral("New meeting"), this);
    newMeetingShortcuts_ = new ShortcutRows(ShortcutPlacement::newMeeting, controller_, newMeeting);
    newMeeting->addRow(newMeetingShortcuts_);
    starts_ = new QComboBox(newMeeting);
    starts_->setFixedWidth(pickerWidth);
    newMeeting->addRow(QStringLiteral("Starts"), starts_);
    customURL_ = new QLineEdit(newMeeting);
    customURL_->setPlaceholderText(QStringLiteral("https://example.com/new-room"));
    customURL_->setAccessibleName(QStringLiteral("Custom URL"));
    newMeeting->addRow(QStringLiteral("Custom URL"), customURL_, true);
    customCaption_ = footerLabel(QStringLiteral("Enter a full URL starting with https:// to add it to New meeting. "
                                                "Until then the shortcut starts your most used service."),
                                 newMeeting);
    // The warning colour is followed in the WindowText role, so the caption has to draw with that
    // role.
    customCaption_->setForegroundRole(QPalette::WindowText);
    SchemeTextColor::follow(customCaption_, QPalette::WindowText, &SchemePalette::warningText);
    newMeeting->addRow(customCaption_);
    newMeeting->setFooter(QStringLiteral("New meeting lists only the platforms you meet on, from your calendar and the "
                                         "meetings you start, most used first. A custom URL adds its own entry."));
    layout->addWidget(newMeeting);

    // Bookmarks.
    bookmarks_ = new BookmarksEditor(
        [this](const std::function<void(QList<MeetingBookmark>&)>& change) {
            // The editor hands over a change to a list, and only here is it applied to the draft's
            // bookmarks. It is captured by reference, so it has to run inside the editDraft call.
            controller_.editDraft([&](VantorySettings& s) { change(s.bookmarks); });
        },
        this);
    layout->addWidget(bookmarks_);
    layout->addStretch(1);

    // Like the other pickers here, this listens to activated, which Qt sends for a user's choice
    // and not for setCurrentIndex, so filling the box is no edit.
    connect(browser_, &QComboBox::activated, this, [this](int row) {
        const auto behavior = static_cast<OpenBehavior>(browser_->itemData(row).toInt());
        controller_.editDraft([behavior](VantorySettings& s) { s.meetingApps.defaultBehavior = behavior; });
    });
    // A click only tells the controller. The group itself opens or closes when disclosureChanged
    // comes back, so a change that starts in the controller takes the same path.
    connect(otherToggle_, &QToolButton::toggled, this,
            [this](bool open) { controller_.setDisclosed(PreferencesDisclosure::otherPlatforms, open); });
    connect(&controller_, &PreferencesController::disclosureChanged, this, [this](PreferencesDisclosure group) {
        if (group == PreferencesDisclosure::otherPlatforms)
            showOtherPlatformsDisclosure();
    });
    connect(autoJoin_, &QCheckBox::toggled, this, [this](bool on) {
        controller_.editDraft([on](VantorySettings& s) { s.notifications.autoJoinAtStart = on; });
    });
    connect(starts_, &QComboBox::activated, this, [this](int row) {
        const QString id = starts_->itemData(row).toString();
        controller_.editDraft([&](VantorySettings& s) { s.meetingApps.shortcutCreateMeetingServiceID = id; });
    });
    // Sent for typing but not for setText. Each keystroke edits the draft, so half-typed addresses
    // reach it too, and the caption and the "Starts" rows follow as the user types.
    connect(customURL_, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.editDraft([&](VantorySettings& s) { s.meetingApps.customCreateMeetingURL = text; });
    });
    connect(&controller_, &PreferencesController::draftChanged, this, &JoiningPane::showDraft);
    connect(&controller_.hotkeyRegistrations(), &HotkeyRegistrationModel::registrationsChanged, this,
            &JoiningPane::showJoinFooter);
    // The installed set decides the grouping and the rows of the pickers, so a new set needs the
    // full refill even when the draft is the same.
    connect(&controller_, &PreferencesController::installedNativeBundleIDsChanged, this, &JoiningPane::showDraft);
    // Apps installed or removed while the window was in the background.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden pane skips the lookup; its next showEvent makes it.
        if (state == Qt::ApplicationActive && isVisible())
            refreshInstalledApps();
    });
    showOtherPlatformsDisclosure();
    showDraft();
}

void JoiningPane::showJoinFooter()
{
    // Where the session refuses global shortcuts the rows above say so: the footer must not promise them.
    const QString autoJoin = QStringLiteral("Auto-join opens the meeting link at its start time.");
    joinSection_->setFooter(controller_.hotkeyRegistrations().registrations().sessionRefusesGlobalShortcuts()
                                ? autoJoin
                                : QStringLiteral("Shortcuts work in every app. ") + autoJoin);
}

// In the order of the pane: the join shortcuts first, then those for a new meeting.
QList<ShortcutRecorder*> JoiningPane::shortcutRecorders() const
{
    return joinShortcuts_->recorders() + newMeetingShortcuts_->recorders();
}

void JoiningPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    // Only a show made by the program looks the apps up here.
    if (!event->spontaneous())
        refreshInstalledApps();
}

void JoiningPane::refreshInstalledApps()
{
    const auto& lookUp = controller_.services().hooks.installedNativeBundleIDs;
    // The hook is optional; without one the installed set and the settings stay as they are.
    if (!lookUp)
        return;
    // No value means the lookup could not tell. An empty set is a real answer, that none of the
    // apps is installed, and goes on to the normalizing below.
    const std::optional<QSet<QString>> installed = lookUp();
    if (!installed)
        return; // an app may well be there: nothing is rewritten against a guess
    // Goes before the settings change: a showDraft set off by that change reads the controller's
    // set to group the platforms and build their rows.
    controller_.setInstalledNativeBundleIDs(*installed);
    // The application's change, not the user's: it must not end defaults standing in for an absent
    // record, nor ask the user to make it again when the store refuses it.
    controller_.applyApplicationChange([&](VantorySettings& s) {
        s.meetingApps = MeetingAppAvailability::normalizedSettings(s.meetingApps, *installed);
    });
}

void JoiningPane::showDraft()
{
    const VantorySettings& draft = controller_.draft();
    const MeetingAppSettings& apps = draft.meetingApps;
    const QSet<QString>& installed = controller_.installedNativeBundleIDs();

    selectData(browser_, int(apps.defaultBehavior));

    const QList<MeetingPlatform> main = MeetingAppAvailability::prominentPlatforms(apps, installed);
    QList<MeetingPlatform> other;
    // Collects what the main rows leave over, in enum order, so that no platform is left without a
    // picker.
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
        if (!main.contains(platform))
            other.append(platform);
    // Compared with what the rows were last built from, so that an ordinary edit keeps the
    // existing pickers. The installed set counts on its own: it can change a picker's rows while
    // the grouping stays the same. The flag forces the first build.
    if (!pickersBuilt_ || main != mainPlatforms_ || other != otherPlatforms_ || installed != pickersInstalled_)
        rebuildPlatformPickers(main, other);
    // Comes after the rebuild, because a newly filled combo box stands on its first row until the
    // draft's choice is selected.
    for (MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
        showPlatformChoice(platform);

    {
        const QSignalBlocker blocker(autoJoin_);
        autoJoin_->setChecked(draft.notifications.autoJoinAtStart);
    }
    showNewMeeting();
    bookmarks_->setBookmarks(draft.bookmarks);
}

void JoiningPane::rebuildPlatformPickers(const QList<MeetingPlatform>& main, const QList<MeetingPlatform>& other)
{
    // The picker that was just used may be among them: it goes once its signal has returned.
    for (QWidget* row : std::as_const(pickerRows_)) {
        // Hidden at once, since deleteLater leaves the old row in place until control returns to
        // the event loop, and it would show beside its replacement.
        row->hide();
        row->deleteLater();
    }
    pickerRows_.clear();
    // Emptied before the new rows are made, so that showPlatformChoice cannot reach a picker that
    // is about to be deleted.
    pickers_.clear();
    for (MeetingPlatform platform : main) {
        QWidget* row = makePlatformRow(platform, mainRows_->parentWidget());
        mainRows_->addWidget(row);
    }
    for (MeetingPlatform platform : other) {
        QWidget* row = makePlatformRow(platform, otherGroup_);
        otherRows_->addWidget(row);
    }
    // Hides the disclosure button along with its rows, so no empty group can be opened.
    otherBlock_->setVisible(!other.isEmpty());
    mainPlatforms_ = main;
    otherPlatforms_ = other;
    // Must be the same set that makePlatformRow read above; showDraft compares with it to tell
    // whether the rows are out of date.
    pickersInstalled_ = controller_.installedNativeBundleIDs();
    pickersBuilt_ = true;
}

QWidget* JoiningPane::makePlatformRow(MeetingPlatform platform, QWidget* parent)
{
    const bool installed =
        MeetingAppAvailability::hasInstalledNativeApp(platform, controller_.installedNativeBundleIDs());
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(pickerTitle(platform), row);
    title->setTextFormat(Qt::PlainText);
    auto* picker = new QComboBox(row);
    picker->setFixedWidth(pickerWidth);
    title->setBuddy(picker);
    picker->setAccessibleName(pickerTitle(platform));
    // Only a platform without an installed app can follow the default. The first item makes the
    // count 1, so the separator lands at index 1, between it and the behaviors.
    if (!installed) {
        picker->addItem(QStringLiteral("Same as Browser"), followsDefaultValue);
        picker->insertSeparator(picker->count());
    }
    // The native app is skipped even when the platform lists it, and added last, only when the app
    // is installed.
    for (OpenBehavior behavior : availableOpenBehaviors(platform))
        if (behavior != OpenBehavior::nativeApp)
            picker->addItem(displayName(behavior), int(behavior));
    if (installed)
        picker->addItem(descriptor(platform).displayName + QStringLiteral(" app"), int(OpenBehavior::nativeApp));
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(picker);
    connect(picker, &QComboBox::activated, this, [this, picker, platform](int index) {
        // The index alone says nothing. With two browser behaviors, index 2 is the app when it is
        // installed, but the first behavior when it is not, after "Same as Browser" and the
        // separator. The row's data tells them apart.
        const PlatformChoice choice = choiceOf(picker->itemData(index).toInt());
        controller_.editDraft(
            [&](VantorySettings& s) { MeetingAppAvailability::choose(s.meetingApps, platform, choice); });
    });
    pickers_.insert(platform, picker);
    pickerRows_.append(row);
    return row;
}

void JoiningPane::showPlatformChoice(MeetingPlatform platform)
{
    QComboBox* picker = pickers_.value(platform);
    if (!picker)
        return;
    // A native choice whose app is gone matches no row and selects none.
    selectData(picker, valueOf(MeetingAppAvailability::platformChoice(controller_.draft().meetingApps, platform,
                                                                      controller_.installedNativeBundleIDs())));
}

void JoiningPane::showOtherPlatformsDisclosure()
{
    const bool open = controller_.isDisclosed(PreferencesDisclosure::otherPlatforms);
    {
        // Without the blocker, showing the state would send toggled and report it to the
        // controller as a new change.
        const QSignalBlocker blocker(otherToggle_);
        otherToggle_->setChecked(open);
    }
    otherToggle_->setOpen(open);
    otherGroup_->setVisible(open);
}

void JoiningPane::showNewMeeting()
{
    const MeetingAppSettings& apps = controller_.draft().meetingApps;
    const QString automatic = QString::fromUtf16(MeetingAppSettings::automaticCreateMeetingService);
    // The ids the list should hold, in order, with the automatic choice first; the rebuild below
    // has to add its rows in the same order, or the comparison would fail on each call.
    QStringList wanted{automatic};
    for (CreateMeetingService service : createMeetingServices(apps))
        wanted.append(rawValue(service));
    QStringList shown;
    for (int row = 0; row < starts_->count(); ++row)
        shown.append(starts_->itemData(row).toString());
    // Rebuilt only when the ids differ, not on each keystroke in the address field. With the three
    // platforms there are four rows; when the custom address becomes usable there are five, and
    // the list is made again.
    if (wanted != shown) {
        const QSignalBlocker blocker(starts_);
        starts_->clear();
        starts_->addItem(QStringLiteral("Most used"), automatic);
        for (CreateMeetingService service : createMeetingServices(apps))
            starts_->addItem(displayName(service), rawValue(service));
    }
    // Needed even when the rows stayed the same, as the draft's choice may have changed; after a
    // rebuild the box stands on "Most used".
    selectData(starts_, apps.shortcutCreateMeetingServiceID);
    // While the user types, the draft already equals the field, and it is left alone: setText
    // would move the cursor to the end in the middle of an edit. Only a change from elsewhere,
    // such as a reset, gets through.
    if (customURL_->text() != apps.customCreateMeetingURL) {
        const QSignalBlocker blocker(customURL_);
        customURL_->setText(apps.customCreateMeetingURL);
    }
    customCaption_->setVisible(showsCustomCaption(apps));
}

} // namespace vantory
