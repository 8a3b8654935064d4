#include "Vantory/Settings/CalendarColorPopover.h"

#include "Vantory/Settings/CalendarColorHex.h"
#include "Vantory/Settings/CalendarColorPalette.h"
#include "Vantory/Settings/CalendarColorSwatch.h"
#include "Vantory/Shell/ReadableColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantory {

namespace {

// The colour in a round chip, ringed in the palette's edge colour made to read on the button's face
// too, all of it, from the button colour up to its lit top: a light colour on a light button (the
// green on a light face reads 1.9:1) still shows where it is, and so does a dark one on a dark face.
QIcon chip(const QColor& color, const QPalette& palette)
{
    const QColor edge = ReadableColor::on(SchemePalette::edge(palette), SchemePalette::buttonFaces(palette),
                                          ReadableColor::graphicRatio);
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels wide, so that a curve drawn anti-aliased still has whole pixels of the edge colour.
    painter.setPen(QPen(edge, 2));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}

} // namespace

CalendarColorPopover::CalendarColorPopover(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    // A click on the swatch that opened the popup only closes it, as a second click on a toggle.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const QString& hex : CalendarColorPalette::colors()) {
        auto* swatch = new CalendarColorSwatch(18, 0, this);
        swatch->setObjectName(hex);
        swatch->setColor(CalendarColorHex::color(hex));
        swatch->setCheckable(true);
        swatch->setAccessibleName(CalendarColorPalette::name(hex).value_or(hex));
        // Checking follows the colour in effect, never a click nor a screen reader's toggle action
        // (which toggles without a click); setColorHex checks under a blocker.
        connect(swatch, &QAbstractButton::toggled, this, [this, swatch, hex] {
            {
                const QSignalBlocker quiet(swatch);
                swatch->setChecked(!swatch->isChecked());
            }
            Q_EMIT palettePicked(hex);
        });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        swatches_.append(swatch);
    }
    column->addLayout(row);

    custom_ = new QPushButton(tr("Custom…"), this);
    connect(custom_, &QPushButton::clicked, this, &CalendarColorPopover::customRequested);
    column->addWidget(custom_, 0, Qt::AlignLeft);

    reset_ = new QPushButton(tr("Use Calendar color"), this);
    reset_->setVisible(false);
    connect(reset_, &QPushButton::clicked, this, &CalendarColorPopover::resetRequested);
    column->addWidget(reset_, 0, Qt::AlignLeft);
}

void CalendarColorPopover::setColorHex(const QString& hex)
{
    for (CalendarColorSwatch* swatch : swatches_) {
        const QSignalBlocker quiet(swatch);
        swatch->setChecked(swatch->objectName().compare(hex, Qt::CaseInsensitive) == 0);
    }
}

void CalendarColorPopover::setShowsReset(bool shows)
{
    reset_->setVisible(shows);
}

void CalendarColorPopover::setCustomColor(const QColor& color)
{
    customColor_ = color;
    custom_->setIcon(chip(customColor_, palette()));
}

void CalendarColorPopover::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && customColor_.isValid())
        custom_->setIcon(chip(customColor_, palette()));
}

void CalendarColorPopover::paintEvent(QPaintEvent*)
{
    // Its window colour is the settings window's own: only an edge tells the popup from what it
    // opens over. Square, as the window it is drawn in.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QPen(SchemePalette::edge(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void CalendarColorPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Q_EMIT visibilityChanged(true);
}

void CalendarColorPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT visibilityChanged(false);
}

} // namespace vantory
