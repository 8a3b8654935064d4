#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <optional>

namespace vantory {

class X11Connection;

// The colour of the desktop's panel as the X server shows it, so that what sits in the panel (the
// status item's template icon) can take the panel's own contrast: the desktop's light or dark
// preference says nothing of the panel, which often stays dark under a light preference. Read from
// the panel's window (a dock, _NET_WM_WINDOW_TYPE_DOCK) as the background that fills most of it.
namespace X11PanelBackground {

// The background of the dock window under `near` (a place in the panel, such as the last click on
// the status item), else of the first dock found. Nothing without a dock window (a panel that is no
// X window, as under Wayland) or when its pixels cannot be read.
std::optional<QColor> read(X11Connection& connection, std::optional<QPoint> near = std::nullopt);

// The colour most of the image's pixels have (colours a little apart count as one), the mean of
// those pixels; nothing for an empty image.
std::optional<QColor> dominantColor(const QImage& image);

} // namespace X11PanelBackground

} // namespace vantory
