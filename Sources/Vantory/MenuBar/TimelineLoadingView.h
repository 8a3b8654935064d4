#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QTimer>
#include <QWidget>

namespace vantory {

// What the timeline shows before the first snapshot: a small spinner over "Loading meetings...".
// The spinner turns only while it is on screen.
class TimelineLoadingView : public QWidget {
    Q_OBJECT

public:
    explicit TimelineLoadingView(const PanelStyle* style, QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("Loading meetings..."); }
    bool isSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const PanelStyle* style_;
    QTimer timer_;
    int step_ = 0;
};

} // namespace vantory
