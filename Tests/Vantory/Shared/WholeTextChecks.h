#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantory::test {

// Whether `label` shows all of `text` inside `window`, as a person reads it: every character (no
// "…"; line breaks the label made are no loss), every line within the label's height, and no part
// beyond the window's edges.
inline ::testing::AssertionResult showsWhole(const QLabel* label, const QWidget& window, const QString& text)
{
    if (!label || !label->isVisibleTo(&window))
        return ::testing::AssertionFailure() << "the label is not shown";
    if (QString(label->text()).remove(u'\n') != text)
        return ::testing::AssertionFailure() << "it shows \"" << label->text().toStdString() << "\"";
    const int needed = label->heightForWidth(label->width());
    if (label->height() < needed)
        return ::testing::AssertionFailure()
               << "its lines need " << needed << " px, it is " << label->height() << " px tall";
    const QRect shown(label->mapTo(&window, QPoint(0, 0)), label->size());
    if (!window.rect().contains(shown))
        return ::testing::AssertionFailure()
               << "it lies at " << shown.x() << "," << shown.y() << " (" << shown.width() << "x" << shown.height()
               << ") in a window of " << window.width() << "x" << window.height();
    return ::testing::AssertionSuccess();
}

} // namespace vantory::test
