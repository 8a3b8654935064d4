#pragma once

#include "Vantory/Settings/CalendarColorPopover.h"
#include "Vantory/Settings/ColorCommitDebouncer.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vantory {

class CalendarColorSwatch;

// The small colour swatch beside a calendar's name. A click opens a popup below it with the
// palette, "Custom…" (a colour dialog of the control's own, kept open beside the window) and, where
// the calendar has an override, "Use Calendar color". The control stores nothing: each choice goes
// to `onChange` as a colour text, or as nothing to remove the override. Colours from the dialog are
// debounced, so a drag settles the settings once.
class CalendarColorControl final : public QWidget {
    Q_OBJECT

public:
    using OnChange = std::function<void(const std::optional<QString>& hex)>;

    // `colorHex`: the colour in effect (the override, else the calendar's own colour).
    CalendarColorControl(QString colorHex, QString calendarName, bool showsReset, OnChange onChange,
                         QWidget* parent = nullptr,
                         ColorCommitDebouncer::Schedule schedule = &ColorCommitDebouncer::sleepingScheduler);
    ~CalendarColorControl() override;

    const QString& colorHex() const { return colorHex_; }
    void setColorHex(QString hex);
    void setCalendarName(QString name);
    void setShowsReset(bool shows);
    void setOnChange(OnChange onChange) { onChange_ = std::move(onChange); }

    // "Color for " and the name without surrounding white space, or "Calendar color" without one.
    static QString accessibilityLabel(QStringView calendarName);

    bool isPicking() const { return isPicking_; }
    void setPicking(bool picking);

    QAbstractButton* swatch() const;
    // Made on first opening; nothing before.
    CalendarColorPopover* popover() const { return popover_; }
    QColorDialog* customDialog() const { return dialog_; }
    ColorCommitDebouncer& customCommits() { return customCommits_; }

    // A colour reported by the dialog: waits in the debouncer unless it is the colour in effect.
    void customColorChosen(const QColor& color);

private:
    void pickPalette(const QString& hex);
    void resetToCalendar();
    void openCustomDialog();
    void popoverVisibilityChanged(bool visible);
    QColor customColor() const;
    void showCustomColor();

    QString colorHex_;
    QString calendarName_;
    bool showsReset_;
    OnChange onChange_;
    bool isPicking_ = false;
    ColorCommitDebouncer customCommits_;
    CalendarColorSwatch* swatch_;
    QPointer<CalendarColorPopover> popover_;
    QPointer<QColorDialog> dialog_;
};

} // namespace vantory
