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

} // namespace vantory::PreferenceRowStyle
