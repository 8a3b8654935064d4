/*
 * Builds a tinted notice from a symbol, a wrapped text and a button row, and paints its own
 * rounded background. The wording lives in two helpers shared by the label and the static text(),
 * so the marked-up and plain versions stay the same. The yellow depends on the palette: painting
 * looks it up each time, while the symbol is a stored pixmap that has to be made again when the
 * palette changes.
 */
#include "Vantory/Settings/GoogleDelayWarning.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Settings/OnlineAccountsSettings.h"
#include "Vantory/Settings/SettingsViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

QString headline()
{
    return GoogleDelayWarning::tr("Google can take several hours to update this link.");
}

QString detail()
{
    return GoogleDelayWarning::tr(
        "New, moved or cancelled meetings may show late, and Vantory may remind you about, or auto-join, a "
        "meeting that has changed. For changes that show up within minutes, add your Google account to your "
        "system calendar instead.");
}

} // namespace

QString GoogleDelayWarning::text()
{
    return headline() + u' ' + detail();
}

GoogleDelayWarning::GoogleDelayWarning(OnlineAccountsSettings& accounts, QWidget* parent)
    : QFrame(parent),
      symbol_(new QLabel(this)),
      label_(new QLabel(this)),
      open_(new QPushButton(this))
{
    setObjectName(QStringLiteral("googleDelayWarning"));
    // Set on the frame, so the label and the button inherit the smaller size.
    setFont(SettingsViewStyle::callout(*this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    symbol_->setFixedSize(16, 16);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    // Fixed texts only: the bold first sentence needs markup, and nothing here comes from outside.
    label_->setTextFormat(Qt::RichText);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setWordWrap(true);
    // The label reads its text as markup, so both sentences are escaped and the bold tags are the
    // only markup in it.
    label_->setText(QStringLiteral("<b>") + headline().toHtmlEscaped() + QStringLiteral("</b> ")
                    + detail().toHtmlEscaped());
    row->addWidget(label_, 1);
    layout->addLayout(row);

    open_->setText(tr("Open Online Accounts…"));
    // Keeps Enter in a surrounding dialog from pressing this button.
    open_->setAutoDefault(false);
    // Availability is asked once, here; a later change does not show or hide the button.
    open_->setVisible(accounts.isAvailable());
    // Captured by reference, so the accounts object must outlive this widget.
    connect(open_, &QPushButton::clicked, this, [&accounts] { accounts.open(); });
    auto* buttonRow = new QHBoxLayout;
    // The left margin of 24 is the symbol's 16 plus the row spacing of 8, which lines the button
    // up with the text.
    buttonRow->setContentsMargins(24, 0, 0, 0);
    buttonRow->addWidget(open_);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    showSymbol();
}

void GoogleDelayWarning::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor yellow = SettingsViewStyle::yellow(*this);
    QColor fill = yellow;
    fill.setAlphaF(0.12f);
    QColor stroke = yellow;
    stroke.setAlphaF(0.4f);
    // The border is drawn inside the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // The 1 wide pen is centred on the path: in a widget 200 wide the path runs from 0.5 to 199.5
    // and the stroke covers 0 to 200.
    path.addRoundedRect(frame, 8, 8);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1.0));
    painter.drawPath(path);
}

void GoogleDelayWarning::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showSymbol();
}

void GoogleDelayWarning::showSymbol()
{
    symbol_->setPixmap(Symbol::icon(u"exclamationmark.triangle.fill", SettingsViewStyle::yellow(*this), 16)
                           .pixmap(QSize(16, 16), devicePixelRatioF()));
}

} // namespace vantory
