#include "LauncherCore/Links/IcuRegex.h"

#include <unicode/uregex.h>

#include <limits>
#include <memory>

namespace vantory {

namespace {

// In engine steps (a step is a fixed number of engine operations, about 0.1 ms here). The
// extractor's patterns run in linear time and need at most 10 on the worst 8,192-unit text we
// could build; a runaway pattern gives up after a few milliseconds instead of hanging.
constexpr int32_t timeLimitSteps = 50;
// Bytes of the backtracking stack of one search (ICU keeps it on the heap, never on the thread's
// stack). The extractor's patterns need less than 64 KiB on such texts.
constexpr int32_t backtrackStackLimit = 1024 * 1024;

struct CloseRegex {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using RegexPointer = std::unique_ptr<URegularExpression, CloseRegex>;

// A private clone with `text` set, or nothing when ICU cannot make one or the text is too long for it.
RegexPointer searcher(const URegularExpression* compiled, QStringView text)
{
    if (!compiled || text.size() > std::numeric_limits<int32_t>::max())
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    RegexPointer clone(uregex_clone(compiled, &status));
    if (U_FAILURE(status))
        return nullptr;
    uregex_setTimeLimit(clone.get(), timeLimitSteps, &status);
    uregex_setStackLimit(clone.get(), backtrackStackLimit, &status);
    uregex_setText(clone.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return nullptr;
    return clone;
}

} // namespace

IcuRegex::IcuRegex(QStringView pattern, Qt::CaseSensitivity caseSensitivity)
{
    if (pattern.size() > std::numeric_limits<int32_t>::max())
        return;
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t flags = caseSensitivity == Qt::CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    URegularExpression* compiled =
        uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()), flags, nullptr, &status);
    if (U_FAILURE(status)) {
        uregex_close(compiled);
        return;
    }
    compiled_ = compiled;
}

IcuRegex::~IcuRegex()
{
    uregex_close(compiled_);
}

bool IcuRegex::matches(QStringView text) const
{
    RegexPointer regex = searcher(compiled_, text);
    if (!regex)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool matched = uregex_matches(regex.get(), 0, &status);
    return U_SUCCESS(status) && matched;
}

std::optional<qsizetype> IcuRegex::matchAtStart(QStringView text) const
{
    RegexPointer regex = searcher(compiled_, text);
    if (!regex)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!uregex_lookingAt(regex.get(), 0, &status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t end = uregex_end(regex.get(), 0, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return end;
}

std::optional<IcuRegex::Match> IcuRegex::find(QStringView text, qsizetype from) const
{
    if (from < 0 || from > text.size())
        return std::nullopt;
    RegexPointer regex = searcher(compiled_, text);
    if (!regex)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!uregex_find(regex.get(), int32_t(from), &status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t start = uregex_start(regex.get(), 0, &status);
    const int32_t end = uregex_end(regex.get(), 0, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Match{start, end};
}

} // namespace vantory
