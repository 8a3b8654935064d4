/*
 * Builds the form for the login item, the clock and time zone, and the full reset, and keeps it in
 * step with the controller. A settings change becomes an edit of the controller's draft, and
 * draftChanged brings showDraft, which fills the widgets from the draft again. The login item
 * takes a path of its own, from setLaunchAtLogin to showLoginItem, and shows the status the
 * controller reports. The check boxes and the mode picker are filled under signal blockers, so
 * showing a value does not come back as an edit.
 */
#include "Vantory/Preferences/GeneralPane.h"

#include "SettingsCore/Preferences/TimeZoneLabels.h"
#include "SharedCore/SystemTimeZone.h"
#include "SharedCore/TimeZoneName.h"
#include "Vantory/Components/ConfirmationDialog.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/TimeZoneSelector.h"
#include "Vantory/Shared/SchemeTextColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantory {

namespace {

// Starts hidden, until showLoginItem has a line to put in it. Plain text keeps a message that
// contains angle brackets from being read as markup.
QLabel* captionLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    PreferencesFormSection::styleAsCaption(label);
    label->hide();
    return label;
}

// The zone times are shown in: the manual zone when it names one, else the system's as set now.
QString footerIdentifier(const GeneralSettings& general)
{
    // A manual identifier that databaseZone does not accept falls through to the system's zone, so
    // the footer still has a zone to describe.
    if (general.timeZoneMode == TimeZoneMode::manual)
        if (TimeZoneName::databaseZone(general.manualTimeZoneIdentifier))
            return general.manualTimeZoneIdentifier;
    return QString::fromUtf8(currentSystemTimeZone().id());
}

} // namespace

GeneralPane::GeneralPane(PreferencesController& controller, QWidget* parent) : QWidget(parent), controller_(controller)
{
    QVBoxLayout* layout = makePreferencesForm(this);

    auto* app = new PreferencesFormSection(QStringLiteral("App"), this);
    auto* login = new QWidget(app);
    auto* loginLayout = new QVBoxLayout(login);
    loginLayout->setContentsMargins(0, 0, 0, 0);
    loginLayout->setSpacing(2);
    openAtLogin_ = new QCheckBox(QStringLiteral("Open at login"), login);
    loginExplanation_ = captionLabel(login);
    loginError_ = captionLabel(login);
    // The error colour is put into the WindowText role below, so the label has to draw with that
    // role, whatever the caption style chose.
    loginError_->setForegroundRole(QPalette::WindowText);
    SchemeTextColor::follow(loginError_, QPalette::WindowText, &SchemePalette::errorText);
    loginLayout->addWidget(openAtLogin_);
    loginLayout->addWidget(loginExplanation_);
    loginLayout->addWidget(loginError_);
    app->addRow(login);
    layout->addWidget(app);

    timeSection_ = new PreferencesFormSection(QStringLiteral("Time"), this);
    use24Hour_ = new QCheckBox(QStringLiteral("24-hour time"), timeSection_);
    timeSection_->addRow(use24Hour_);
    timeZoneMode_ = new QComboBox(timeSection_);
    // Each row carries the mode's raw value. The handler and showDraft both match on it, so labels
    // and row order can change without touching either.
    timeZoneMode_->addItem(QStringLiteral("Automatic"), rawValue(TimeZoneMode::automatic));
    timeZoneMode_->addItem(QStringLiteral("Choose…"), rawValue(TimeZoneMode::manual));
    timeSection_->addRow(QStringLiteral("Time zone"), timeZoneMode_);
    timeZoneSelector_ = new TimeZoneSelector(timeSection_);
    timeZoneSelector_->hide();
    timeSection_->addRow(timeZoneSelector_);
    layout->addWidget(timeSection_);

    auto* reset = new PreferencesFormSection(QString(), this);
    resetButton_ = new QPushButton(QStringLiteral("Reset All Settings…"), reset);
    // In a dialog, Return would otherwise be able to press this button while the focus is on
    // another control.
    resetButton_->setAutoDefault(false);
    ConfirmationDialog::markDestructive(*resetButton_);
    auto* resetRow = new QWidget(reset);
    auto* resetLayout = new QHBoxLayout(resetRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->addWidget(resetButton_);
    resetLayout->addStretch(1);
    reset->addRow(resetRow);
    layout->addWidget(reset);
    layout->addStretch(1);

    // The switch shows the login item as it is, not the wish: a refused change snaps back (under a
    // blocker, as the item's state fills it). Toggled, as a screen reader's action changes it too.
    connect(openAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        controller_.setLaunchAtLogin(on);
        // Called here without waiting for launchAtLoginChanged: the box already shows the wish,
        // and must be put back even when the status stayed the same.
        showLoginItem();
    });
    connect(use24Hour_, &QCheckBox::toggled, this,
            [this](bool on) { controller_.editDraft([on](VantorySettings& s) { s.general.use24HourClock = on; }); });
    connect(timeZoneMode_, &QComboBox::activated, this, [this](int row) {
        const auto mode = fromRawValue<TimeZoneMode>(timeZoneMode_->itemData(row).toString());
        if (mode)
            controller_.editDraft([mode](VantorySettings& s) { s.general.timeZoneMode = *mode; });
    });
    connect(timeZoneSelector_, &TimeZoneSelector::selectionChosen, this, [this](const QString& identifier) {
        // The identifier is captured by reference, so the edit has to run before editDraft
        // returns.
        controller_.editDraft([&](VantorySettings& s) { s.general.manualTimeZoneIdentifier = identifier; });
    });
    connect(resetButton_, &QPushButton::clicked, this, &GeneralPane::confirmReset);
    connect(&controller_, &PreferencesController::draftChanged, this, &GeneralPane::showDraft);
    connect(&controller_, &PreferencesController::launchAtLoginChanged, this, &GeneralPane::showLoginItem);
    // The first fill is made by hand, since the draft and the login status were there before these
    // connections.
    showDraft();
    showLoginItem();
}

QLabel* GeneralPane::timeFooter() const
{
    return timeSection_->footer();
}

void GeneralPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The system's zone may have changed while the window was elsewhere.
    showDraft();
}

void GeneralPane::showDraft()
{
    const GeneralSettings& general = controller_.draft().general;
    {
        const QSignalBlocker blocker(use24Hour_);
        use24Hour_->setChecked(general.use24HourClock);
    }
    {
        const QSignalBlocker blocker(timeZoneMode_);
        timeZoneMode_->setCurrentIndex(timeZoneMode_->findData(rawValue(general.timeZoneMode)));
    }
    // Set in automatic mode too, while the list is hidden, so that switching to manual shows the
    // zone kept in the draft.
    timeZoneSelector_->setSelection(general.manualTimeZoneIdentifier);
    timeZoneSelector_->setVisible(general.timeZoneMode == TimeZoneMode::manual);
    // Worked out for the present moment, so the footer is only as fresh as the last call of
    // showDraft.
    timeSection_->setFooter(TimeZoneLabels::footer(footerIdentifier(general), Instant::now()));
}

void GeneralPane::showLoginItem()
{
    const LaunchAtLoginStatus status = controller_.launchAtLoginStatus();
    {
        const QSignalBlocker blocker(openAtLogin_);
        openAtLogin_->setChecked(isOn(status));
    }
    // The explanation belongs to the status and the error to the last change, so none, one or both
    // of the two lines can show.
    const std::optional<QString> line = explanation(status);
    loginExplanation_->setText(line.value_or(QString()));
    loginExplanation_->setVisible(line.has_value());
    const std::optional<QString>& error = controller_.launchAtLoginError();
    loginError_->setText(error.value_or(QString()));
    loginError_->setVisible(error.has_value());
}

void GeneralPane::confirmReset()
{
    // One confirmation at a time: a second request leaves the open one as it is.
    if (resetDialog_)
        return;
    resetDialog_ = ConfirmationDialog::make(
        this, QMessageBox::Warning, QStringLiteral("Reset all Vantory settings?"),
        QStringLiteral("This restores every setting to its default, and removes your bookmarks, calendar selection, "
                       "hidden meetings and calendar links, with their addresses in your keyring."),
        QStringLiteral("Reset"));
    QAbstractButton* confirm = ConfirmationDialog::actionButton(*resetDialog_);
    connect(resetDialog_, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        // Cleared before the reset, so that whatever the reset sets off already finds no open
        // confirmation.
        resetDialog_ = nullptr;
        if (button == confirm)
            controller_.resetToDefaults();
    });
    connect(resetDialog_, &QObject::destroyed, this, [this] { resetDialog_ = nullptr; });
    // Returns at once, without a nested event loop; the answer arrives through buttonClicked
    // above.
    resetDialog_->open();
}

} // namespace vantory
