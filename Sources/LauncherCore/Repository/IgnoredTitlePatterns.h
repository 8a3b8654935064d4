#pragma once

#include "LauncherCore/Links/IcuRegex.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <variant>
#include <vector>

namespace vantory {

// The user's ignored-title patterns, compiled once for many titles (a snapshot tests every
// meeting, some several times). Each pattern is trimmed (blank ones are dropped) and searched
// anywhere in a title as a case-insensitive ICU regular expression; one that does not compile is
// looked for as plain text, ignoring case. A search that runs out of ICU's time limit counts as no
// match, so a catastrophic pattern hides nothing rather than stalling the refresh.
// One set serves one thread at a time: it remembers its answers (a snapshot asks about the same
// titles again and again, and a search costs a matcher of its own).
class IgnoredTitlePatterns {
public:
    explicit IgnoredTitlePatterns(const QStringList& patterns);

    // True at the first pattern, in the user's order, that the title matches.
    bool matches(QStringView title) const;
    // The same, remembered for the title.
    bool matches(const QString& title) const;

private:
    std::vector<std::variant<std::unique_ptr<IcuRegex>, QString>> patterns_;
    mutable QHash<QString, bool> answers_;
};

} // namespace vantory
