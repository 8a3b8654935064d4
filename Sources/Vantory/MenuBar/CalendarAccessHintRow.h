#pragma once

#include "LauncherCore/Calendars/CalendarAccessHint.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace vantory {

class SymbolButton;

// The one-line offer under the list's header, shown while calendar links are listed but the system
// calendar is not: "Also show meetings from your system calendar?", with Allow when access can be
// asked for, and a cross that hides the row until Vantory quits.
class CalendarAccessHintRow : public QWidget {
    Q_OBJECT

public:
    static QString text() { return CalendarAccessHints::question(); }

    CalendarAccessHintRow(const PanelStyle* style, std::function<void()> onAllowAccess, std::function<void()> onDismiss,
                          QWidget* parent = nullptr);

    CalendarAccessHint kind() const { return kind_; }
    void setKind(CalendarAccessHint kind);
    // Nothing when the desktop offers no way (denied access has no settings page to open here).
    QPushButton* offerButton() const;
    SymbolButton* dismissButton() const { return dismiss_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    QRectF textRect() const;

    const PanelStyle* style_;
    CalendarAccessHint kind_ = CalendarAccessHint::allowAccess;
    QPushButton* allow_ = nullptr;
    SymbolButton* dismiss_ = nullptr;
};

} // namespace vantory
