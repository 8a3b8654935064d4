#include "Vantory/Shared/ClampedLabel.h"

#include "Vantory/Shared/PanelText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace vantory {

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent)
    : QLabel(parent),
      maxLines_(maxLines == anyLines ? anyLines : std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(const QString& text)
{
    // A few lines never show more than this; a megabyte of text is not laid out on every resize.
    // A message shown whole is a few sentences.
    QString line = PanelText::singleLine(text, isLimited() ? 300 * maxLines_ : 4000);
    if (line == fullText_)
        return;
    fullText_ = std::move(line);
    // Read as one text: the lines shown are broken where the width ends, inside a word too.
    setAccessibleName(fullText_);
    clampedWidth_ = -1;
    reclamp();
    updateGeometry();
}

QString ClampedLabel::clamped(int width, int* lineCount) const
{
    if (fullText_.isEmpty() || width <= 0) {
        if (lineCount)
            *lineCount = fullText_.isEmpty() ? 0 : 1;
        return fullText_;
    }
    QTextLayout layout(fullText_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString result;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
        if (lines > 1)
            result += u'\n'; // the breaks made here, so the label wraps nothing again
        if (isLimited() && lines == maxLines_) {
            const QString rest = fullText_.mid(line.textStart());
            result += QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        result += QStringView(fullText_).mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lineCount)
        *lineCount = lines;
    return result;
}

int ClampedLabel::heightForWidth(int width) const
{
    int lines = 0;
    clamped(width - contentsMargins().left() - contentsMargins().right(), &lines);
    const QFontMetricsF metrics(font());
    // A little slack: the label lays lines out with its own leading.
    return int(std::ceil(std::max(1, lines) * metrics.lineSpacing())) + 2 + contentsMargins().top()
           + contentsMargins().bottom();
}

QSize ClampedLabel::sizeHint() const
{
    const int width = std::max(QLabel::sizeHint().width(), 40);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {20, int(std::ceil(QFontMetricsF(font()).lineSpacing()))};
}

void ClampedLabel::reclamp()
{
    const int width = contentsRect().width();
    clampedWidth_ = width;
    setText(clamped(width));
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (contentsRect().width() != clampedWidth_)
        reclamp();
}

void ClampedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        clampedWidth_ = -1;
        reclamp();
    }
}

} // namespace vantory
