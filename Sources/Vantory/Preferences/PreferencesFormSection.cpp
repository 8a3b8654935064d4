#include "Vantory/Preferences/PreferencesFormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantory {

namespace {

// The rounded box behind a section's rows, in the base colour with a faint outline.
class SectionBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, palette().color(QPalette::Base));
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.12f);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(path);
    }
};

} // namespace

PreferencesFormSection::PreferencesFormSection(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_ = new QHBoxLayout();
    header_->setContentsMargins(4, 0, 4, 0);
    header_->setSpacing(8);
    title_ = new QLabel(title, this);
    title_->setTextFormat(Qt::PlainText);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    header_->addWidget(title_);
    header_->addStretch(1);
    layout->addLayout(header_);
    title_->setVisible(!title.isEmpty());

    box_ = new SectionBox(this);
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(8);
    layout->addWidget(box_);
}

void PreferencesFormSection::addRow(QWidget* row)
{
    rows_->addWidget(row);
}

QVBoxLayout* makePreferencesForm(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(18);
    return layout;
}

} // namespace vantory
