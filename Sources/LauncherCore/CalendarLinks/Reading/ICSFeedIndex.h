#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSPropertyName.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <limits>
#include <vector>

namespace vantory {

// A feed read for its events without building them: the calendar's own properties and its other
// components as a tree, and for each VEVENT directly below the calendar only where its lines
// are in the text. An event's values are decoded when it is read (ICSEventLines), so the text
// is never held twice as a tree of copies, and lines no event reads cost nothing more.
struct ICSFeedIndex {
    // Offsets are 32-bit: texts this long or longer are read as a tree instead.
    static constexpr qsizetype maxTextBytes = std::numeric_limits<std::uint32_t>::max();

    // One property line of an event whose name an event is read from.
    struct Line {
        std::uint32_t offset; // in `text`, of the line's first byte
        std::uint32_t length; // up to the line's end, folds included
        ICSPropertyName name;
        bool folded; // spans folds, which are removed when it is read
    };
    struct Event {
        std::uint32_t firstLine; // in `lines`
        std::uint32_t lineCount;
        // All its own properties, whatever their names.
        std::uint32_t propertyCount;
    };

    // The UTF-8 text the lines are in: the body itself (shared), or its reading when the body
    // was not valid UTF-8.
    QByteArray text;
    // The VCALENDAR with its properties and every child but the indexed VEVENTs.
    ICSComponent root;
    std::vector<Line> lines;
    // In file order.
    std::vector<Event> events;
};

} // namespace vantory
