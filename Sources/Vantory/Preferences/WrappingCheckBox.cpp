/*
 * Paints and measures a check box whose text runs on below its first line. The style is asked for
 * the geometry of a one-line check box, and the text area is then extended downwards. Height,
 * painting and clicks all use the same text area and box rectangle, so what is drawn, measured and
 * clickable agree.
 */
#include "Vantory/Preferences/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace vantory {

namespace {

// Shared by measuring and painting: with different flags the lines could break elsewhere than the
// height was reckoned for.
constexpr int textFlags = Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // As tall as its lines at the width it gets, and no wider than the row.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::lineHeight() const
{
    return QCheckBox::sizeHint().height();
}

QRect WrappingCheckBox::textArea(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, lineHeight());
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    // The first line where a one-line check box has its text; the others under it.
    const int top = std::max(0, (lineHeight() - fontMetrics().height()) / 2);
    // The height is practically unlimited so that the text is never cut while measured, and the
    // width is kept at 1 or more for a very narrow widget.
    return QRect(contents.left(), top, std::max(1, contents.width()), QWIDGETSIZE_MAX / 2);
}

QRect WrappingCheckBox::textBounds(int width) const
{
    const QRect area = textArea(width);
    return fontMetrics().boundingRect(area, textFlags, text());
}

QRect WrappingCheckBox::boxRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width(), lineHeight());
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // The box and the longest word: narrower, a word would be cut.
    int longestWord = 0;
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    // If the text starts at 20 and the longest word is 60 wide, the minimum is 20 + 60 + 1 = 81.
    const int width = textArea(QCheckBox::sizeHint().width()).left() + longestWord + 1;
    return {width, heightForWidth(width)};
}

int WrappingCheckBox::heightForWidth(int width) const
{
    if (text().isEmpty())
        return lineHeight();
    // One text line is already part of lineHeight(), so it is taken off again: with a line height
    // of 24, a font height of 16 and text 48 high, the result is 24 + 48 - 16 = 56.
    return std::max(lineHeight(), lineHeight() + textBounds(width).height() - fontMetrics().height());
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QStyleOptionButton box = option;
    box.rect = boxRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    painter.drawItemText(textArea(width()), textFlags, option.palette, isEnabled(), text(), QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    // The text counts as one rectangle, so the gap beside a short last line toggles too, but the
    // space beyond the widest line does not.
    return boxRect().contains(pos) || textBounds(width()).contains(pos);
}

} // namespace vantory
