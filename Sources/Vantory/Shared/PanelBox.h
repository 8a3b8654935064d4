#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QWidget>

namespace vantory {

// A rounded box of the panels: the elevated fill with a thin outline, around whatever it holds.
class PanelBox : public QWidget {
    Q_OBJECT

public:
    explicit PanelBox(const PanelStyle* style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelStyle* style_;
};

} // namespace vantory
