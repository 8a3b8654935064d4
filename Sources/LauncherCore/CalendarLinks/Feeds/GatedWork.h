#pragma once

#include <QString>

namespace vantory {

// What a piece of work run through a feed store's gate is for. It labels the work; nothing
// behaves differently by it.
enum class GatedWork {
    // Parse and expansion of a feed for the add-link check.
    check,
    // Parse and preparation of a freshly downloaded body.
    refresh,
    // Parse and preparation of a link's cached body.
    load,
    // Parse of a link's cached body for its event list.
    events,
};

QString rawValue(GatedWork kind);

} // namespace vantory
