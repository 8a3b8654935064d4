/*
 * Works out the height of the card stack from the number of cards, then adds the panel's fixed
 * width and padding to size the panel.
 */
#include "LauncherCore/Reminders/ReminderStackLayout.h"

#include <algorithm>

namespace vantory::ReminderStackLayout {

qreal contentHeight(qsizetype count, bool expanded, bool showsTip)
{
    if (count <= 0)
        return 0;
    if (count == 1 || expanded) {
        const qreal cards = qreal(count) * cardHeight + qreal(count - 1) * expandedGap;
        return showsTip ? cards + tipGap + tipHeight : cards;
    }
    // Five folded cards show min(4, 2) = 2 edges, so the height is 76 + 2 * 7 = 90.
    return cardHeight + qreal(std::min(count - 1, maxFoldedEdges)) * foldedEdge;
}

QSizeF panelSize(qsizetype count, bool expanded, bool showsTip)
{
    return {panelWidth, contentHeight(count, expanded, showsTip) + panelPadding};
}

} // namespace vantory::ReminderStackLayout
