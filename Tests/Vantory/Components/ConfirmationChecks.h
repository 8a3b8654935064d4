#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vantory::test {

// A shown confirmation as a person reads it: wide enough for its title in a window manager's title
// bar (the text, its window buttons and margins) and for its message in a few lines, with the button
// that destroys something drawn in red.
inline ::testing::AssertionResult readableConfirmation(QMessageBox& dialog)
{
    if (!QTest::qWaitForWindowExposed(&dialog))
        return ::testing::AssertionFailure() << "never shown";
    QFont bold = dialog.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    if (dialog.width() < titleWidth + 160)
        return ::testing::AssertionFailure() << dialog.width() << " px wide for a title of " << titleWidth << " px";
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() != dialog.informativeText())
            continue;
        // The lines the message is broken into at the label's width: the label's own height also
        // holds its padding, which is no line of text.
        const QFontMetrics metrics(label->font());
        const int lines =
            metrics.boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text()).height()
            / metrics.lineSpacing();
        if (lines > 3)
            return ::testing::AssertionFailure() << "the message takes " << lines << " lines";
    }
    QAbstractButton* destructive = nullptr;
    for (QAbstractButton* button : dialog.buttons())
        if (dialog.buttonRole(button) == QMessageBox::DestructiveRole)
            destructive = button;
    if (!destructive)
        return ::testing::AssertionFailure() << "no destructive button";
    const QColor text = destructive->palette().color(QPalette::ButtonText);
    if (text.red() < 180 || text.green() > 100 || text.blue() > 100)
        return ::testing::AssertionFailure() << "the destructive button is not marked: " << text.name().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace vantory::test
