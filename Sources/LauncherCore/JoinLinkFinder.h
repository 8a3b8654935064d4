#pragma once

#include "SharedCore/Url.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantory {

// Finds the one link by which an event is joined, from its direct link, its location text and its
// notes text (the join-link extractor's `extract`).
using JoinLinkFinder = std::function<std::optional<Url>(const std::optional<Url>& directURL,
                                                        const std::optional<QString>& location,
                                                        const std::optional<QString>& notes)>;

} // namespace vantory
