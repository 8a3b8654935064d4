/*
 * Builds one group of a settings form as a vertical column: a header line, a painted rounded box
 * and a small footer text. The constructor creates all three at once, so later calls only add rows
 * to the box's layout or change the footer. Captions get their look from one static helper, and a
 * free function sets up the outer column of a pane.
 */
#include "Vantory/Preferences/PreferencesFormSection.h"

#include "Vantory/Preferences/PreferenceRowStyle.h"
#include "Vantory/Shared/SchemeTextColor.h"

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
        // The one-pixel pen is centred on the path, so half a pixel of inset keeps the stroke
        // inside the widget: at width 100 the path runs from 0.5 to 99.5 and the line covers 0 to
        // 100.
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
    // Hides only the label; widgets added to the header after the stretch still show, at the far
    // end.
    title_->setVisible(!title.isEmpty());

    box_ = new SectionBox(this);
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(8);
    layout->addWidget(box_);
    footer_ = new QLabel(this);
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    footer_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    footer_->setContentsMargins(4, 0, 4, 0);
    styleAsCaption(footer_);
    footer_->hide();
    layout->addWidget(footer_);
}

void PreferencesFormSection::addRow(QWidget* row)
{
    rows_->addWidget(row);
}

void PreferencesFormSection::addRow(const QString& title, QWidget* control, bool stretch)
{
    auto* row = new QWidget(box_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* label = new QLabel(title, row);
    label->setTextFormat(Qt::PlainText);
    // With a buddy set, a single "&" in the title marks a shortcut key that moves focus to the
    // control.
    label->setBuddy(control);
    layout->addWidget(label);
    // Spare width goes either to this spacer, which pushes the control to the far edge, or to the
    // control itself.
    if (!stretch)
        layout->addStretch(1);
    layout->addWidget(control, stretch ? 1 : 0);
    rows_->addWidget(row);
}

void PreferencesFormSection::setFooter(const QString& text)
{
    footer_->setText(text);
    // While hidden, the label takes no room in the column.
    footer_->setVisible(!text.isEmpty());
}

void PreferencesFormSection::styleAsCaption(QLabel* label)
{
    // Scales the label's current font, so styling one label twice shrinks it twice: 10 pt becomes
    // 8.5, then 7.225.
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // Its own colour, not the palette's placeholder: readable as drawn at this size, in both schemes.
    label->setForegroundRole(QPalette::PlaceholderText);
    SchemeTextColor::follow(label, QPalette::PlaceholderText, &PreferenceRowStyle::captionText);
}

QVBoxLayout* makePreferencesForm(QWidget* pane)
{
    // Installs the layout on the pane, which must not have one already.
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(18);
    return layout;
}

} // namespace vantory
