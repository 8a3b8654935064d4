#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QString>
#include <QWidget>

namespace vantory {

// The now marker of the timeline: a glowing dot, "NOW · 09:41" and a faint line to the right edge.
class NowDivider : public QWidget {
    Q_OBJECT

public:
    NowDivider(const PanelStyle* style, QString timeText, QWidget* parent = nullptr);

    const QString& timeText() const { return timeText_; }
    void setTimeText(QString timeText);
    QString text() const;
    // The marker's red as drawn: its dot, text and line.
    QColor color() const;
    // Where the text is drawn.
    QRectF labelRect() const;

    QSize sizeHint() const override;
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelStyle* style_;
    QString timeText_;
};

} // namespace vantory
