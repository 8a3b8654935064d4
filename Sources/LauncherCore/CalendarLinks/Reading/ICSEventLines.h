#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSFeedIndex.h"
#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"
#include "LauncherCore/CalendarLinks/Reading/ICSPropertyName.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace vantory {

class ICSLineCache;

// The properties of one indexed VEVENT, decoded on first use: the same properties, in the same
// order, as the event's component in a tree of the same text.
class ICSEventLines {
public:
    ICSEventLines(const ICSFeedIndex& index, const ICSFeedIndex::Event& event, ICSLineCache& cache);
    ICSEventLines(const ICSEventLines&) = delete;
    ICSEventLines& operator=(const ICSEventLines&) = delete;

    // The first property of that name; it lives as long as this object.
    const ICSProperty* first(ICSPropertyName name) const;
    // Calls `visit` with each property of that name in order while it answers true.
    template <typename Visit> void forEach(ICSPropertyName name, Visit&& visit) const
    {
        const ICSFeedIndex::Line* line = index_.lines.data() + event_.firstLine;
        for (const ICSFeedIndex::Line* end = line + event_.lineCount; line != end; ++line) {
            if (line->name == name && !visit(property(*line)))
                return;
        }
    }
    // How many properties have that name, without decoding any.
    qsizetype count(ICSPropertyName name) const
    {
        const ICSFeedIndex::Line* line = index_.lines.data() + event_.firstLine;
        return std::count_if(line, line + event_.lineCount,
                             [name](const ICSFeedIndex::Line& each) { return each.name == name; });
    }
    std::uint32_t propertyCount() const { return event_.propertyCount; }

private:
    ICSProperty property(const ICSFeedIndex::Line& line) const;

    const ICSFeedIndex& index_;
    const ICSFeedIndex::Event& event_;
    ICSLineCache& cache_;
    // Where each name first appears among the event's lines (`lineCount` for nowhere), and its
    // property once decoded.
    std::array<std::uint32_t, ICSPropertyNames::count> firstLines_;
    mutable std::array<std::optional<ICSProperty>, ICSPropertyNames::count> firsts_;
    mutable std::string joined_;
};

} // namespace vantory
