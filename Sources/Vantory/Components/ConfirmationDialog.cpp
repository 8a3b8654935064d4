#include "Vantory/Components/ConfirmationDialog.h"

#include "Vantory/Shared/SchemeTextColor.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace vantory::ConfirmationDialog {

namespace {

// A message box sizes itself to its text's unwrapped width and lets the window manager's title bar
// cut its title: about 240 pixels for these questions, the message wrapped into a thin column.
constexpr int smallestWidth = 440;
// What a title bar takes besides its text: the window's buttons and the margins around them.
constexpr int titleBarChrome = 180;
// What the box takes beside its message: the icon's column, the margins, and what wrapping at
// word ends leaves empty.
constexpr int messageChrome = 160;

int widthFor(const QMessageBox& dialog, const QString& title, const QString& message)
{
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    // A long message (what a reset deletes) gets the width to read in three lines.
    const int wanted = std::max({smallestWidth, QFontMetrics(titleFont).horizontalAdvance(title) + titleBarChrome,
                                 QFontMetrics(dialog.font()).horizontalAdvance(message) / 3 + messageChrome});
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    return screen ? std::min(wanted, screen->availableGeometry().width() - 40) : wanted;
}

} // namespace

QMessageBox* make(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message,
                  const QString& actionTitle)
{
    auto* dialog = new QMessageBox(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(icon);
    // Titles carry the user's own names: shown as written, never as markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowTitle(title);
    dialog->setText(title);
    dialog->setInformativeText(message);
    QPushButton* action = dialog->addButton(actionTitle, QMessageBox::DestructiveRole);
    markDestructive(*action);
    QPushButton* cancel = dialog->addButton(QMessageBox::Cancel);
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    // Added last: setting the texts and icon lays the box out anew.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addItem(new QSpacerItem(widthFor(*dialog, title, message), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return dialog;
}

QAbstractButton* actionButton(const QMessageBox& dialog)
{
    for (QAbstractButton* button : dialog.buttons())
        if (dialog.buttonRole(button) == QMessageBox::DestructiveRole)
            return button;
    return nullptr;
}

void markDestructive(QAbstractButton& button)
{
    SchemeTextColor::follow(&button, QPalette::ButtonText, &SchemePalette::errorText);
}

} // namespace vantory::ConfirmationDialog
