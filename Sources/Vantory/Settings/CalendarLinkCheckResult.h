#pragma once

#include "Vantory/Settings/CalendarLinkSheetPhase.h"

#include <QWidget>

class QLabel;

namespace vantory {

class ActivitySpinner;

// Where the check of an address stands, under the address field: nothing, a spinner with
// "Checking the link…", the upcoming count in green, or the failure in red.
class CalendarLinkCheckResult final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarLinkCheckResult(QWidget* parent = nullptr);

    void setPhase(const CalendarLinkSheetPhase& phase);

    // "1 event in the next 2 weeks", "37+ events in the next 2 weeks", …
    static QString upcomingText(qint64 count, bool isComplete);

    // The text shown, empty while nothing is.
    QString text() const;
    ActivitySpinner* spinner() const { return spinner_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paint();

    CalendarLinkSheetPhase phase_;
    ActivitySpinner* spinner_;
    QLabel* symbol_;
    QLabel* label_;
};

} // namespace vantory
