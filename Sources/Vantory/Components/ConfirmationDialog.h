#pragma once

#include <QMessageBox>
#include <QString>

class QAbstractButton;
class QWidget;

// The question asked before something that cannot be undone ("Reset all Vantory settings?",
// "Remove “Team”?"), and the mark of the buttons that do it.
namespace vantory::ConfirmationDialog {

// A window-modal question over `parent`, not shown yet, deleting itself once closed: `title` as the
// window's title and its text (plain text), `message` beneath, a button `actionTitle` in the
// destructive role and marked so, and "Cancel", the default and Escape button. Wide enough for the
// title bar to show the whole title and for the message to wrap into a few lines.
QMessageBox* make(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message,
                  const QString& actionTitle);

// The dialog's destructive button.
QAbstractButton* actionButton(const QMessageBox& dialog);

// Red text, as a button whose action destroys something is drawn.
void markDestructive(QAbstractButton& button);

} // namespace vantory::ConfirmationDialog
