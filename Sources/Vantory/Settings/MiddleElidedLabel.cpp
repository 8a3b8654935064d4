/*
 * Keeps the full text apart from the shown one and cuts it anew on each resize, so a label that
 * grows gets its hidden characters back.
 */
#include "Vantory/Settings/MiddleElidedLabel.h"

#include <QResizeEvent>
#include <QTextDocument>

namespace vantory {

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The width hint is ignored: it would follow the already shortened text rather than the room
    // there is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text)
{
    if (text == fullText_ && !QLabel::text().isEmpty() == !text.isEmpty())
        return;
    fullText_ = text;
    // Tooltips take markup: the text goes in escaped, as a paragraph.
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    elide();
    updateGeometry();
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Leaves the layout free to shrink the label to three ellipses' width.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::elide()
{
    setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}

} // namespace vantory
