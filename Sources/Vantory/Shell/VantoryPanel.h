#pragma once

#include "LauncherCore/Panel/VantoryPanelModel.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

class QSizeGrip;

namespace vantory {

// A floating panel beside the status item: a frameless tool window kept above the others on every
// desktop (workspace), shown without activation, so whatever the user types in keeps the focus.
// A click in it gives it the keyboard (Tab, Escape, Space reach its controls), unless the window
// refuses the focus (`Qt::WindowDoesNotAcceptFocus`, as the reminder cards do). It stays on screen
// when the application loses the focus. GUI thread only.
class VantoryPanel : public QWidget {
    Q_OBJECT

public:
    // The status item's place on screen (global coordinates); none when it is not known.
    using StatusAnchor = std::function<std::optional<QRect>()>;

    // Gap between the panel and the status item, and between the panel and the screen's edges.
    static constexpr int margin = 8;

    // `contentRect` gives the first frame; its width is the width used when anchoring.
    // `onAutoDismiss` (may be empty) runs when an attached panel loses the focus or the application
    // goes inactive.
    VantoryPanel(const QRect& contentRect, VantoryPanelModel::Surface surface, VantoryPanelModel::Mode mode,
                 StatusAnchor statusAnchor, std::function<void()> onAutoDismiss, QWidget* parent = nullptr);
    ~VantoryPanel() override;

    const VantoryPanelModel& panelModel() const { return panelModel_; }
    int attachedWidth() const { return attachedWidth_; }

    // Places the panel beside the status item: to its right, or to its left when there is no room,
    // top edge level with the item's bottom, kept `margin` inside the screen's available area. Keeps
    // the current frame when the status item's place or a screen is unknown.
    void anchorBesideStatusItem();
    // Anchors to `statusAnchor` from now on; a floating panel returns to the attached mode.
    void attach(StatusAnchor statusAnchor);

    // Shows the panel above the other windows without taking the keyboard: a hidden panel comes up
    // on top as it is mapped; one on screen already is restacked through the window manager, since
    // some (xfwm4) take a raise request for a request to activate it.
    void showInFront();

    // Makes `content` (taken over) what the panel shows, deleting what it showed before.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return content_; }
    // A one-point line over the content's edge, so an opaque panel stands apart from the windows
    // behind it where no compositor draws a shadow. Invalid: none.
    void setOutline(const QColor& color);

    // Makes the panel transparent around what it draws, `drawnShape` (panel coordinates): translucent
    // where the desktop blends windows, else shaped to that shape, so that nothing outside it covers
    // the windows behind (they would show a black box). Call before the panel is first shown.
    void setTransparentAround(std::function<QRegion()> drawnShape);
    // What the panel draws moved or changed its shape: shapes the panel again when it is shaped.
    void updateDrawnShape();
    // The pixels a rounded rectangle covers, for drawn shapes.
    static QRegion roundedRegion(const QRectF& rect, qreal radius);

    // The anchored frame for a status item at `item` in a screen whose available area is `visible`.
    static QRect anchoredFrame(const QRect& item, const QRect& visible, int width, int height);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyChrome(VantoryPanelModel::Mode mode);
    void installAutoDismissObservers();
    void autoDismissIfAttached();

    VantoryPanelModel panelModel_;
    StatusAnchor statusAnchor_;
    const std::function<void()> onAutoDismiss_;
    const int attachedWidth_;
    QPointer<QWidget> content_;
    class OutlineView;

    std::function<QRegion()> drawnShape_;
    QSizeGrip* sizeGrip_ = nullptr;
    OutlineView* outlineView_ = nullptr;
};

} // namespace vantory
