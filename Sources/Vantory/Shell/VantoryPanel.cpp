#include "Vantory/Shell/VantoryPanel.h"

#include "Platform/X11/X11StickyWindow.h"
#include "Platform/X11/X11WindowStacking.h"
#include "Vantory/Shell/DesktopCompositing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QSizeGrip>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace vantory {

// Drawn over the content, which keeps the panel's whole size; clicks go through it.
class VantoryPanel::OutlineView final : public QWidget {
public:
    explicit OutlineView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

VantoryPanel::VantoryPanel(const QRect& contentRect, VantoryPanelModel::Surface surface, VantoryPanelModel::Mode mode,
                           StatusAnchor statusAnchor, std::function<void()> onAutoDismiss, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      panelModel_{surface, mode},
      statusAnchor_(std::move(statusAnchor)),
      onAutoDismiss_(std::move(onAutoDismiss)),
      attachedWidth_(contentRect.width())
{
    // Showing must leave the focus where the user works; a click in the panel takes it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    qApp->installEventFilter(this);
    if (contentRect.isValid())
        setGeometry(contentRect);
    applyChrome(mode);
    installAutoDismissObservers();
}

VantoryPanel::~VantoryPanel() = default;

QRect VantoryPanel::anchoredFrame(const QRect& item, const QRect& visible, int width, int height)
{
    // Screen coordinates grow downwards here; "right of" and "below" are the item's far edges.
    const int itemRight = item.x() + item.width();
    const int itemBottom = item.y() + item.height();
    const int visibleRight = visible.x() + visible.width();
    const int visibleBottom = visible.y() + visible.height();

    int x = itemRight + margin;
    if (x + width > visibleRight - margin)
        x = std::max(item.x() - width - margin, visible.x() + margin);
    int y = std::min(itemBottom, visibleBottom - margin - height);
    // A panel taller than the screen keeps its top on screen: the top limit wins.
    y = std::max(y, visible.y() + margin);
    return QRect(x, y, width, height);
}

void VantoryPanel::anchorBesideStatusItem()
{
    const std::optional<QRect> item = statusAnchor_ ? statusAnchor_() : std::nullopt;
    if (!item)
        return;
    const QScreen* screen = QGuiApplication::screenAt(item->center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(anchoredFrame(*item, screen->availableGeometry(), attachedWidth_, height()));
    update();
}

void VantoryPanel::attach(StatusAnchor statusAnchor)
{
    statusAnchor_ = std::move(statusAnchor);
    if (panelModel_.mode != VantoryPanelModel::Mode::floatingExpanded)
        return;
    panelModel_.mode = VantoryPanelModel::Mode::attachedSide;
    applyChrome(panelModel_.mode);
    anchorBesideStatusItem();
}

void VantoryPanel::showInFront()
{
    if (isVisible() && windowHandle() && X11WindowStacking::raiseKeptAboveWithoutActivating(*windowHandle()))
        return;
    show();
    raise();
}

void VantoryPanel::setContentWidget(QWidget* content)
{
    delete content_.data();
    content_ = content;
    if (!layout()) {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    if (content)
        layout()->addWidget(content);
    if (outlineView_)
        outlineView_->raise();
    if (sizeGrip_)
        sizeGrip_->raise();
}

void VantoryPanel::setOutline(const QColor& color)
{
    if (!outlineView_) {
        outlineView_ = new OutlineView(this);
        outlineView_->setGeometry(rect());
    }
    outlineView_->color = color;
    outlineView_->setVisible(color.isValid());
    outlineView_->raise();
    outlineView_->update();
}

void VantoryPanel::setTransparentAround(std::function<QRegion()> drawnShape)
{
    const bool first = !drawnShape_;
    drawnShape_ = std::move(drawnShape);
    setAttribute(Qt::WA_TranslucentBackground);
    if (first)
        connect(&DesktopCompositing::instance(), &DesktopCompositing::changed, this, &VantoryPanel::updateDrawnShape);
    updateDrawnShape();
}

void VantoryPanel::updateDrawnShape()
{
    if (!drawnShape_)
        return;
    if (DesktopCompositing::instance().blendsWindows()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QRegion shape = drawnShape_();
    // An empty mask would show the whole window: with nothing drawn (the panel is about to hide)
    // the last shape stays.
    if (!shape.isEmpty() && shape != mask())
        setMask(shape);
}

QRegion VantoryPanel::roundedRegion(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    // A pixel belongs to the shape when its centre does: half-covered edge pixels are in or out.
    return QRegion(path.toFillPolygon().toPolygon());
}

void VantoryPanel::applyChrome(VantoryPanelModel::Mode mode)
{
    // A floating panel is resized by its corner grip and moved by its background; an attached one
    // sits where anchoring puts it.
    const bool floating = mode == VantoryPanelModel::Mode::floatingExpanded;
    if (floating && !sizeGrip_) {
        sizeGrip_ = new QSizeGrip(this);
        sizeGrip_->resize(sizeGrip_->sizeHint());
    }
    if (sizeGrip_) {
        sizeGrip_->setVisible(floating);
        sizeGrip_->move(width() - sizeGrip_->width(), height() - sizeGrip_->height());
        sizeGrip_->raise();
    }
}

void VantoryPanel::installAutoDismissObservers()
{
    // Checked on the next turn of the event loop, against the panel's state then.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            QTimer::singleShot(0, this, &VantoryPanel::autoDismissIfAttached);
    });
}

void VantoryPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        QTimer::singleShot(0, this, &VantoryPanel::autoDismissIfAttached);
}

void VantoryPanel::autoDismissIfAttached()
{
    if (panelModel_.mode == VantoryPanelModel::Mode::attachedSide && onAutoDismiss_)
        onAutoDismiss_();
}

bool VantoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Seen for every widget, so that a press on one of the panel's buttons counts, and also a press
    // that another window of ours passed on while it held the pointer, which the window manager
    // never saw and so never answered by focusing the panel.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this && !windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
        && !isActiveWindow())
        activateWindow();
    return QWidget::eventFilter(watched, event);
}

void VantoryPanel::mousePressEvent(QMouseEvent* event)
{
    // Only presses the content left unhandled arrive here: the background.
    if (panelModel_.mode == VantoryPanelModel::Mode::floatingExpanded && event->button() == Qt::LeftButton
        && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VantoryPanel::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped: the window manager takes the hints in with the window. It
    // drops them when the window is withdrawn, so each showing sets them again.
    if (!event->spontaneous() && windowHandle())
        X11StickyWindow::markBeforeShowing(*windowHandle());
    QWidget::showEvent(event);
}

void VantoryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sizeGrip_)
        sizeGrip_->move(width() - sizeGrip_->width(), height() - sizeGrip_->height());
    if (outlineView_)
        outlineView_->setGeometry(rect());
}

} // namespace vantory
