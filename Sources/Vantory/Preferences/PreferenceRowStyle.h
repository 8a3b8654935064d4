#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The few looks the preference rows share besides the desktop's own: secondary and caption texts,
// and the orange of a shortcut's problem line.
namespace vantory::PreferenceRowStyle {

// The palette's text colour, faded as a secondary label is.
QColor secondaryText(const QPalette& palette);
// `palette` with its window and button texts faded to secondaryText.
QPalette secondaryPalette(const QPalette& palette);
// Orange, a little lighter on a dark window.
QColor warning(const QPalette& palette);
// The caption size under a row's label.
QFont caption(const QFont& font);
// The colour of a caption in the caption size, below a group on the window or inside it on the
// group's base: the secondary text colour, deepened (or lightened) just enough that even its thin
// strokes, which come out lighter than the colour itself, read at 4.5:1 on both.
QColor captionText(const QPalette& palette);

} // namespace vantory::PreferenceRowStyle
