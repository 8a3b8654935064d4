/*
 * Keeps a column of shortcut recorders in step with the controller's draft. Edits travel in a
 * circle: a recorder's textEdited writes into the draft, and draftChanged sets the text of the
 * rows again from it. The rows hold no shortcuts of their own, so the draft decides what they
 * show.
 */
#include "Vantory/Preferences/ShortcutRows.h"

#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Preferences/ShortcutRecorder.h"

#include <QVBoxLayout>

namespace vantory {

ShortcutRows::ShortcutRows(ShortcutPlacement placement, PreferencesController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const HotkeyAction action : vantory::actions(placement)) {
        auto* recorder =
            new ShortcutRecorder(action, controller.hotkeyRegistrations(), controller.services().keyboardLayout, this);
        connect(recorder, &ShortcutRecorder::textEdited, this, [this, action](const QString& text) {
            controller_.editDraft([&](VantorySettings& settings) { setShortcut(action, settings.shortcuts, text); });
        });
        layout->addWidget(recorder);
        recorders_.append(recorder);
    }
    // The signal covers later changes only, so the new rows are filled by hand once.
    connect(&controller, &PreferencesController::draftChanged, this, &ShortcutRows::showDraft);
    showDraft();
}

void ShortcutRows::showDraft()
{
    for (ShortcutRecorder* recorder : recorders_)
        recorder->setText(shortcut(recorder->action(), controller_.draft().shortcuts));
}

} // namespace vantory
