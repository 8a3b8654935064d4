#pragma once

#include <QString>

#include <optional>

namespace vantory {

// A folder on the way to a file that cannot be reached: a link that leads nowhere or round in a
// circle, a file in a folder's place, a folder the user may not open, a disk that fails. The file
// itself is out of reach the same way when it is a link whose target cannot be reached (a file on
// a disk not mounted yet). Only a plain absence (nothing there, with every step before it a folder
// or a link to one) is no such thing: a missing file, folder or config home is a first launch, an
// unreachable one is not.
struct UnreachableFolder {
    QString folder; // the step of the path that cannot be passed: a folder, or the file itself
    QString why; // in the user's words: "it is a link to a place that does not exist"
    bool isTheFile = false; // the step is the entry at the path, not a folder on its way

    // Nothing when the entry at `path` exists (and, when it is a link, leads somewhere) or is
    // plainly missing.
    static std::optional<UnreachableFolder> of(const QString& path);

    // "the folder /home/ada/.config/Vantory cannot be reached (it is a link to a place that does
    // not exist)"
    QString description() const;

    friend bool operator==(const UnreachableFolder&, const UnreachableFolder&) = default;
};

} // namespace vantory
