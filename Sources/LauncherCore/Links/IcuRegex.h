#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

#include <optional>

struct URegularExpression;

namespace vantory {

// A regular expression compiled once by ICU (whose engine, unlike Qt's, takes variable-length
// look-behind) and shared read-only between threads. An ICU matcher keeps per-search state, so
// every search runs on its own clone. Each search is capped in engine steps and backtracking
// memory, so a pattern cannot run away on hostile text; running out counts as no match.
class IcuRegex {
public:
    struct Match {
        qsizetype start = 0;
        qsizetype end = 0;
        friend bool operator==(const Match&, const Match&) = default;
    };

    explicit IcuRegex(QStringView pattern, Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive);
    ~IcuRegex();
    IcuRegex(const IcuRegex&) = delete;
    IcuRegex& operator=(const IcuRegex&) = delete;

    // False when the pattern did not compile; every search then finds nothing.
    bool isValid() const { return compiled_ != nullptr; }

    // The whole text matches.
    bool matches(QStringView text) const;
    // The end of a match anchored at the start of the text.
    std::optional<qsizetype> matchAtStart(QStringView text) const;
    // The first match that starts at `from` or later; look-behind still sees the text before it.
    std::optional<Match> find(QStringView text, qsizetype from = 0) const;

private:
    URegularExpression* compiled_ = nullptr;
};

} // namespace vantory
