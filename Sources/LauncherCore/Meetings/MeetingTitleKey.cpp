#include "LauncherCore/Meetings/MeetingTitleKey.h"

#include "SharedCore/Graphemes.h"
#include "SharedCore/WhiteSpace.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

namespace vantory {

namespace {

constexpr qsizetype titleCharacterLimit = 1000;

// Lower case by the Unicode default (root) mapping, including the final-sigma rule.
QString defaultLowercase(const QString& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii || text.size() > std::numeric_limits<int32_t>::max() / 2)
        return text.toLower();
    const auto source = reinterpret_cast<const UChar*>(text.utf16());
    QString lower(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()), source,
                                  int32_t(text.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        lower.resize(length);
        length = u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()), source,
                              int32_t(text.size()), "", &status);
    }
    if (U_FAILURE(status))
        return text.toLower();
    lower.truncate(length);
    return lower;
}

// The same key for the common ASCII title, in one pass: every character is its own grapheme (but
// CR LF, which only a longer title could split at the limit) and lower-cases on its own.
std::optional<QString> normalizedASCII(QStringView title)
{
    if (title.size() > titleCharacterLimit)
        return std::nullopt;
    QString key(title.size(), Qt::Uninitialized);
    QChar* out = key.data();
    qsizetype length = 0;
    bool pendingSpace = false;
    for (const QChar ch : title) {
        const char16_t c = ch.unicode();
        if (c >= 0x80)
            return std::nullopt;
        if (WhiteSpace::isWhitespaceOrNewline(c)) {
            pendingSpace = length > 0;
            continue;
        }
        if (pendingSpace)
            out[length++] = QLatin1Char(' ');
        pendingSpace = false;
        out[length++] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    key.truncate(length);
    return key;
}

} // namespace

QString MeetingTitleKey::normalized(QStringView title)
{
    if (std::optional<QString> ascii = normalizedASCII(title))
        return *std::move(ascii);
    // A text of at most that many UTF-16 units cannot hold more characters.
    const QString head =
        title.size() > titleCharacterLimit ? Graphemes::prefix(title, titleCharacterLimit) : title.toString();
    QString joined;
    joined.reserve(head.size());
    bool pendingSpace = false;
    for (qsizetype at = 0; at < head.size();) {
        char32_t c = head[at].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < head.size() && head[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(head[at], head[at + 1]);
            width = 2;
        }
        if (WhiteSpace::isWhitespaceOrNewline(c)) {
            pendingSpace = !joined.isEmpty();
        } else {
            if (pendingSpace)
                joined.append(QLatin1Char(' '));
            pendingSpace = false;
            joined.append(QStringView(head).sliced(at, width));
        }
        at += width;
    }
    return defaultLowercase(joined);
}

} // namespace vantory
