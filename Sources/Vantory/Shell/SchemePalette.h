#pragma once

#include "Vantory/Shell/Appearance.h"

#include <QList>
#include <QPalette>

namespace vantory::SchemePalette {

// The palette for the standard controls under `appearance`: the desktop's own palette when its
// lightness already matches, else one of the appearance's colours built on it, so that no text is
// left dark on dark (or light on light) in any role a control draws with.
QPalette make(const QPalette& desktop, const Appearance& appearance);

// Red for errors and destructive actions, and orange for warnings, at 4.5:1 against the window and
// button colours of `palette`: a deep shade on a light window and a light one on a dark window, each
// then taking whichever lightness nearest its own reads there.
QColor errorText(const QPalette& palette);
QColor warningText(const QPalette& palette);
// The palette's accent (its highlight) for a text on the window or a button, at 4.5:1 there: the
// highlight itself is made to carry white text, too deep to read on a dark button.
QColor accentText(const QPalette& palette);

// The colours a style draws a button's face in: from the button colour itself (the foot of Fusion's
// gradient) up to half again lighter (its lit top). What lies on a face must read on all of them.
QList<QColor> buttonFaces(const QPalette& palette);

// The outline of a box the application draws itself (an input box, the pattern box, a popover):
// the palette's mid colour at the lightness nearest its own that reads at 3:1 on the window and on
// the base colour, the two a box sits on or is filled with.
QColor edge(const QPalette& palette);

} // namespace vantory::SchemePalette
