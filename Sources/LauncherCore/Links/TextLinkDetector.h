#pragma once

#include "LauncherCore/Links/LinkDetecting.h"

namespace vantory {

// Finds links the way people write them in invitations:
//  - "scheme://…" links, any scheme;
//  - "www." links and bare host names followed by a path ("zoom.us/j/1"), as http links;
//  - e-mail addresses, as "mailto:" links.
// A link ends at white space, at "<", ">", "\"", "{", "}", "|", "\\", "^", "`" and at non-ASCII
// characters other than letters, digits and marks; trailing punctuation and closing brackets
// without an opening one inside the link are left out. Links are found in one forward pass
// without recursion, so the work is linear in the text. Progress is reported every
// `progressInterval` code units.
class TextLinkDetector final : public LinkDetecting {
public:
    static constexpr qsizetype progressInterval = 16;

    void enumerateMatches(QStringView text, const MatchHandler& onMatch,
                          const ProgressHandler& onProgress) const override;
};

} // namespace vantory
