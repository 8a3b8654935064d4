#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QToolButton>

namespace vantory {

// The green "New meeting" pill of the list's header; its menu lists the services.
class NewMeetingButton : public QToolButton {
    Q_OBJECT

public:
    explicit NewMeetingButton(const PanelStyle* style, QWidget* parent = nullptr);

    static QString text() { return QStringLiteral("New meeting"); }
    // The green of the title and glyph as drawn.
    QColor foreground() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelStyle* style_;
};

} // namespace vantory
