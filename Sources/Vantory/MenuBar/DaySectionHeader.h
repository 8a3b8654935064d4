#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QString>
#include <QWidget>

namespace vantory {

// The title of a day in the timeline ("Today", "Thursday, March 6").
class DaySectionHeader : public QWidget {
    Q_OBJECT

public:
    DaySectionHeader(const PanelStyle* style, QString title, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(QString title);

    QSize sizeHint() const override;
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PanelStyle* style_;
    QString title_;
};

} // namespace vantory
