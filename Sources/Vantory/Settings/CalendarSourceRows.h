#pragma once

#include "LauncherCore/Calendars/CalendarSourceDescriptor.h"
#include "SettingsCore/Record/CalendarSettings.h"
#include "Vantory/Settings/CalendarSettingsEdit.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace vantory {

class CalendarToggleRow;

// One source of the system calendar in the Calendars pane: a header with a checkbox for all of its
// calendars (ticked only when every one is enabled; no mixed state), its title and "n of m", then
// one row per calendar, indented. The views keep nothing: they show the draft's calendars section
// handed to `setSettings` and change it through `edit` (the header's change is one edit).
class CalendarSourceRows final : public QWidget {
    Q_OBJECT

public:
    // `allCalendarIDs`: every calendar the pane lists, of every source.
    CalendarSourceRows(CalendarSourceDescriptor source, QSet<QString> allCalendarIDs, CalendarSettingsEdit edit,
                       QWidget* parent = nullptr);

    void setSettings(const CalendarSettings& settings);

    const CalendarSourceDescriptor& source() const { return source_; }
    qsizetype enabledCount() const;

    QCheckBox* headerCheckBox() const { return header_; }
    QLabel* countLabel() const { return count_; }
    const QList<CalendarToggleRow*>& rows() const { return rows_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setSourceEnabled(bool enabled);
    void setCalendarEnabled(const QString& id, bool enabled);
    void setColor(const QString& id, const std::optional<QString>& hex);
    void showSettings();

    CalendarSourceDescriptor source_;
    QSet<QString> allCalendarIDs_;
    CalendarSettingsEdit edit_;
    CalendarSettings settings_;
    QCheckBox* header_;
    QLabel* count_;
    QList<CalendarToggleRow*> rows_;
};

} // namespace vantory
