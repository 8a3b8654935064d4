#pragma once

#include <QSizeF>
#include <QtGlobal>

// The measures of the reminder card stack and its panel, in device-independent pixels.
namespace vantory::ReminderStackLayout {

inline constexpr qreal panelWidth = 404;
inline constexpr qreal cardHeight = 76;
// Between two cards of an expanded stack.
inline constexpr qreal expandedGap = 8;
// The tip offering to stack the cards, and the gap above it.
inline constexpr qreal tipHeight = 34;
inline constexpr qreal tipGap = 8;
// How much of each folded card shows behind the front one, and for how many at most.
inline constexpr qreal foldedEdge = 7;
inline constexpr qsizetype maxFoldedEdges = 2;
// What the panel adds around its content.
inline constexpr qreal panelPadding = 32;

// One card, or an expanded stack, shows every card (and the tip when asked); a folded stack shows
// the front card and the edges of up to two behind it, never the tip. 0 for no cards.
qreal contentHeight(qsizetype count, bool expanded, bool showsTip);
QSizeF panelSize(qsizetype count, bool expanded, bool showsTip);

} // namespace vantory::ReminderStackLayout
