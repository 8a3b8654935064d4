#pragma once

#include "SharedCore/Url.h"

#include <QStringView>

#include <functional>
#include <optional>

namespace vantory {

// One link found in a text: its UTF-16 range within the searched text and the URL derived for it
// (none when no URL can be made of it).
struct LinkMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<Url> url;
    friend bool operator==(const LinkMatch&, const LinkMatch&) = default;
};

// Finds links in plain text: all that the join-link extractor needs of a detector, so that a fake
// can stand in for it in tests.
class LinkDetecting {
public:
    // Both return false to stop the enumeration at once.
    using MatchHandler = std::function<bool(const LinkMatch&)>;
    using ProgressHandler = std::function<bool()>;

    virtual ~LinkDetecting() = default;

    // Reports the links of `text` in order of position. When `onProgress` is set, it is also
    // called at intervals of the detector's own choosing while the text is searched.
    virtual void enumerateMatches(QStringView text, const MatchHandler& onMatch,
                                  const ProgressHandler& onProgress) const = 0;
};

} // namespace vantory
