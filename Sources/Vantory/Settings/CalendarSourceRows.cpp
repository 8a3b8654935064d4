/*
 * Builds a header checkbox and one row per calendar, and keeps them in step with a copy of the
 * settings. A click travels through `edit_` and never writes `settings_` itself; new values arrive
 * through `setSettings`, which refills the widgets in `showSettings`. The on/off handlers also
 * refill them after the edit, so a change that was not taken up does not stay on screen.
 */
#include "Vantory/Settings/CalendarSourceRows.h"

#include "SettingsCore/Preferences/SettingsValueText.h"
#include "Vantory/Settings/CalendarToggleRow.h"
#include "Vantory/Settings/SettingsViewStyle.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vantory {

using namespace SettingsViewStyle;

CalendarSourceRows::CalendarSourceRows(CalendarSourceDescriptor source, QSet<QString> allCalendarIDs,
                                       CalendarSettingsEdit edit, QWidget* parent)
    : QWidget(parent),
      source_(std::move(source)),
      allCalendarIDs_(std::move(allCalendarIDs)),
      edit_(std::move(edit)),
      header_(new QCheckBox(this)),
      count_(plainLabel({}, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout;
    // A button's text takes "&" as a shortcut mark: the source's title is shown as written.
    header_->setText(QString(source_.title).replace(u'&', QStringLiteral("&&")));
    header_->setAccessibleName(source_.title);
    header_->setTristate(false);
    QFont medium = header_->font();
    medium.setWeight(QFont::Medium);
    header_->setFont(medium);
    // Toggled, as a screen reader's action changes it too; showSettings fills it under a blocker,
    // or a partly enabled source shown unticked would switch all its calendars off.
    connect(header_, &QCheckBox::toggled, this, &CalendarSourceRows::setSourceEnabled);
    header->addWidget(header_);
    header->addStretch(1);
    setSecondary(*count_);
    header->addWidget(count_);
    layout->addLayout(header);

    for (const CalendarDescriptor& calendar : source_.calendars) {
        // Copied because the lambdas below outlive this pass of the loop; each keeps its own id.
        const QString id = calendar.id;
        auto* row = new CalendarToggleRow(
            calendar, [this, id](const std::optional<QString>& hex) { setColor(id, hex); }, this);
        connect(row, &CalendarToggleRow::enabledToggled, this,
                [this, id](bool enabled) { setCalendarEnabled(id, enabled); });
        auto* indented = new QHBoxLayout;
        indented->setContentsMargins(22, 0, 0, 0);
        indented->addWidget(row);
        layout->addLayout(indented);
        rows_.append(row);
    }
    // Fills the widgets from default settings until the first `setSettings`.
    showSettings();
}

void CalendarSourceRows::setSettings(const CalendarSettings& settings)
{
    settings_ = settings;
    showSettings();
}

// Counts this source's calendars only, but tests each against the ids of every source, as the
// edits below do too.
qsizetype CalendarSourceRows::enabledCount() const
{
    return std::count_if(source_.calendars.cbegin(), source_.calendars.cend(), [this](const CalendarDescriptor& c) {
        return settings_.isCalendarEnabled(c.id, allCalendarIDs_);
    });
}

void CalendarSourceRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolorSecondary(*this);
}

// Captures its arguments by reference, as the other two handlers do, so `edit_` must run the
// change before it returns and must not keep it for later.
void CalendarSourceRows::setSourceEnabled(bool enabled)
{
    if (edit_) {
        edit_([&](CalendarSettings& settings) {
            for (const CalendarDescriptor& calendar : source_.calendars)
                settings.setCalendar(calendar.id, enabled, allCalendarIDs_);
        });
    }
    // Unchanged settings come back as they were: the checkbox shows them again, not the click.
    showSettings();
}

void CalendarSourceRows::setCalendarEnabled(const QString& id, bool enabled)
{
    if (edit_)
        edit_([&](CalendarSettings& settings) { settings.setCalendar(id, enabled, allCalendarIDs_); });
    showSettings();
}

// No hex removes the override rather than storing an empty one, so the row is then shown without
// one. Unlike the on/off handlers this does not refill the widgets: a new colour shows once
// `setSettings` brings it.
void CalendarSourceRows::setColor(const QString& id, const std::optional<QString>& hex)
{
    if (!edit_)
        return;
    edit_([&](CalendarSettings& settings) {
        if (hex)
            settings.calendarColorOverrides.insert(id, *hex);
        else
            settings.calendarColorOverrides.remove(id);
    });
}

void CalendarSourceRows::showSettings()
{
    const qsizetype enabled = enabledCount();
    {
        const QSignalBlocker quiet(header_);
        // With 2 of 3 calendars enabled the box is unticked, so a click enables all 3; with 3 of 3
        // it is ticked, and a click disables them all. A source without calendars shows ticked, as
        // 0 equals 0.
        header_->setChecked(enabled == source_.calendars.size());
    }
    count_->setText(SettingsValueText::enabledCalendars(enabled, source_.calendars.size()));
    for (CalendarToggleRow* row : rows_) {
        const QString& id = row->calendar().id;
        // A missing entry is passed on as `nullopt`, which keeps "no override" apart from any
        // stored text.
        const auto override = settings_.calendarColorOverrides.constFind(id);
        row->showState(settings_.isCalendarEnabled(id, allCalendarIDs_),
                       override != settings_.calendarColorOverrides.cend() ? std::optional(*override) : std::nullopt);
    }
}

} // namespace vantory
