/*
 * Compiles the ignored-title patterns once and tests titles against them. The constructor fills
 * patterns_ and no method changes it afterwards, so remembered answers stay right. The QString
 * overload looks in answers_ first and falls back to the QStringView overload, which does the
 * search.
 */
#include "LauncherCore/Repository/IgnoredTitlePatterns.h"

#include "SharedCore/WhiteSpace.h"

namespace vantory {

IgnoredTitlePatterns::IgnoredTitlePatterns(const QStringList& patterns)
{
    for (const QString& raw : patterns) {
        QString pattern = WhiteSpace::trimmedWhitespaceAndNewlines(raw);
        if (pattern.isEmpty())
            continue;
        auto regex = std::make_unique<IcuRegex>(pattern, Qt::CaseInsensitive);
        if (regex->isValid())
            patterns_.emplace_back(std::move(regex));
        else
            patterns_.emplace_back(std::move(pattern));
    }
}

bool IgnoredTitlePatterns::matches(QStringView title) const
{
    for (const auto& pattern : patterns_) {
        if (const auto* regex = std::get_if<std::unique_ptr<IcuRegex>>(&pattern)) {
            if ((*regex)->find(title))
                return true;
        } else if (title.contains(std::get<QString>(pattern), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool IgnoredTitlePatterns::matches(const QString& title) const
{
    // With no patterns the answer is false for any title, so nothing is stored.
    if (patterns_.empty())
        return false;
    if (const auto known = answers_.constFind(title); known != answers_.constEnd())
        return *known;
    // The explicit view picks the searching overload; passing `title` itself would call this
    // method again without end.
    const bool answer = matches(QStringView(title));
    // A set kept from one snapshot to the next forgets what it learned rather than grow with
    // every title it ever saw.
    constexpr qsizetype rememberedTitles = 65'536;
    if (answers_.size() >= rememberedTitles)
        answers_.clear();
    answers_.insert(title, answer);
    return answer;
}

} // namespace vantory
