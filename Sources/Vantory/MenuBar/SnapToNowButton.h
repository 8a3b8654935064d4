#pragma once

#include "Vantory/MenuBar/SnapDirection.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QAbstractButton>
#include <QImage>
#include <QVariantAnimation>

namespace vantory {

// The floating "Now" capsule that scrolls the timeline back to the anchored meeting. It appears
// and goes away with a short scale-and-fade; it looks the same for both directions.
class SnapToNowButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SnapToNowButton(const PanelStyle* style, QWidget* parent = nullptr);

    SnapDirection direction() const { return direction_; }
    void setDirection(SnapDirection direction) { direction_ = direction; }

    // Shows or hides the button; animated unless `animated` is false.
    void setPresent(bool present, bool animated = true);
    bool isPresent() const { return present_; }

    // The capsule inside the widget, which also leaves room for the shadow.
    QRectF capsuleRect() const;
    // The widget's size, the shadow's room included, and how far the capsule's bottom lies above
    // the widget's.
    QSize sizeHint() const override;
    static qreal shadowBottomMargin();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QSizeF capsuleSize() const;
    const QImage& shadow();

    const PanelStyle* style_;
    SnapDirection direction_ = SnapDirection::up;
    bool present_ = false;
    qreal presence_ = 0;
    QVariantAnimation presenceAnimation_;
    QImage shadow_;
};

} // namespace vantory
