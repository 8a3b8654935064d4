#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Reading/ICSByteSearch.h"
#include "LauncherCore/CalendarLinks/Reading/ICSComponentBuilder.h"
#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"
#include "LauncherCore/CalendarLinks/Reading/ICSEscapes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vantory::ICSParser {

namespace {

bool charge(ICSExpansionDeadline* deadline, qint64 steps = 1)
{
    return !deadline || deadline->charge(steps);
}

// Index of the next CR or LF at or after `from`, or `n`.
qsizetype findLineEnd(const char* data, qsizetype from, qsizetype n)
{
    return ICSByteSearch::findFirstOf<'\r', '\n'>(data, from, n);
}

// Length of the line end at `at` (CR LF counts as one).
qsizetype lineEndLength(const char* data, qsizetype at, qsizetype n)
{
    return data[at] == '\r' && at + 1 < n && data[at + 1] == '\n' ? 2 : 1;
}

bool isFoldSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Calls `handler(line, raw)` with each logical line and its physical lines as written. Without
// `Joining`, a folded line is not joined: `line` is its first physical line only, and the
// handler joins `raw` itself when it needs the rest. Each physical line charges `stepsPerLine`.
template <bool Joining = true, typename Handler>
std::optional<ICSParseError> forEachLine(QByteArrayView text, ICSExpansionDeadline* deadline, bool unfolding,
                                         Handler&& handler, qint64 stepsPerLine = 1)
{
    const char* data = text.data();
    const qsizetype n = text.size();
    // The logical line is a view of the text until a continuation needs a joined copy; `rawEnd`
    // is where its last physical line ends.
    QByteArrayView current;
    qsizetype rawEnd = 0;
    std::string joined;
    bool isJoined = false;
    bool continued = false; // a continuation added something to `current`
    auto flush = [&]() -> std::optional<ICSParseResult<bool>> {
        const QByteArrayView line = isJoined ? QByteArrayView(joined.data(), qsizetype(joined.size())) : current;
        if (line.isEmpty() && !continued)
            return std::nullopt;
        return handler(line, QByteArrayView(current.data(), data + rawEnd - current.data()));
    };

    qsizetype start = 0;
    bool first = true;
    for (;;) {
        const qsizetype end = findLineEnd(data, start, n);
        const QByteArrayView physical(data + start, end - start);
        if (!charge(deadline, stepsPerLine))
            return ICSParseError::tooComplex;
        if (unfolding && !first && !physical.isEmpty() && isFoldSpace(physical.front())) {
            if constexpr (Joining) {
                if (!isJoined) {
                    joined.assign(current.data(), size_t(current.size()));
                    isJoined = true;
                }
                joined.append(physical.data() + 1, size_t(physical.size() - 1));
            } else {
                continued = continued || physical.size() > 1;
            }
            rawEnd = end;
        } else {
            if (const auto answer = flush()) {
                if (!answer->hasValue())
                    return answer->error();
                if (!answer->value())
                    return std::nullopt;
            }
            current = physical;
            rawEnd = end;
            isJoined = false;
            continued = false;
        }
        first = false;
        if (end == n)
            break;
        start = end + lineEndLength(data, end, n);
    }
    if (const auto answer = flush(); answer && !answer->hasValue())
        return answer->error();
    return std::nullopt;
}

} // namespace

ICSParseResult<QByteArray> text(const QByteArray& body, ICSExpansionDeadline* deadline)
{
    const char* data = body.constData();
    const qsizetype n = body.size();
    QByteArray unfolded;
    bool folded = false;
    qsizetype segment = 0; // start of the bytes not yet copied
    qsizetype scan = 0;
    for (;;) {
        const qsizetype end = findLineEnd(data, scan, n);
        if (end == n)
            break;
        if (!charge(deadline))
            return ICSParseError::tooComplex;
        const qsizetype after = end + lineEndLength(data, end, n);
        if (after == n || !isFoldSpace(data[after])) {
            scan = after;
            continue;
        }
        if (!folded) {
            unfolded.reserve(n);
            folded = true;
        }
        unfolded.append(data + segment, end - segment);
        // Only the one space or tab goes with the fold; a second one is content.
        segment = scan = after + 1;
    }
    if (folded)
        unfolded.append(data + segment, n - segment);
    else
        unfolded = body; // shared, not copied
    if (!QByteArrayView(unfolded).isValidUtf8())
        return QString::fromLatin1(unfolded).toUtf8();
    return unfolded;
}

ICSParseResult<ICSComponent> parse(QByteArrayView text, ICSExpansionDeadline* deadline, bool requireEnd, bool unfolded)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    ICSComponentBuilder builder(deadline);
    if (const auto error = forEachLine(text, deadline, !unfolded,
                                       [&builder](QByteArrayView line, QByteArrayView) { return builder.take(line); }))
        return *error;
    return builder.finish(requireEnd);
}

ICSParseResult<ICSFeedIndex> index(const QByteArray& body, ICSExpansionDeadline* deadline)
{
    ICSFeedIndex index;
    // Valid UTF-8 stays valid with its folds removed, so the body itself can be read, its
    // folds removed line by line. Otherwise `text` reads it whole.
    const bool readAsIs = QByteArrayView(body).isValidUtf8();
    if (readAsIs) {
        index.text = body;
    } else {
        ICSParseResult<QByteArray> read = text(body, deadline);
        if (!read)
            return *read.error();
        index.text = std::move(read).value();
    }
    if (index.text.size() >= ICSFeedIndex::maxTextBytes)
        return ICSParseError::tooComplex;
    QByteArrayView view(index.text);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    ICSComponentBuilder builder(deadline, &index);
    // Read as it is, each line also charges what removing its fold beforehand would have.
    if (const auto error = forEachLine<false>(
            view, deadline, readAsIs,
            [&builder](QByteArrayView first, QByteArrayView raw) { return builder.takeFolded(first, raw); },
            readAsIs ? 2 : 1))
        return *error;
    ICSParseResult<ICSComponent> root = builder.finish(true);
    if (!root)
        return *root.error();
    index.root = std::move(root).value();
    return index;
}

std::optional<QByteArrayView> nameBeforeFold(QByteArrayView raw, qsizetype firstLength)
{
    const char* data = raw.data();
    const qsizetype n = raw.size();
    // The first physical line read as a content line is split: up to its first unquoted ";".
    qsizetype semicolon = 0;
    for (;;) {
        semicolon = ICSByteSearch::findFirstOf<':', ';', '"'>(data, semicolon, firstLength);
        if (semicolon == firstLength || data[semicolon] == ':')
            return std::nullopt;
        if (data[semicolon] == ';')
            break;
        const void* close = std::memchr(data + semicolon + 1, '"', size_t(firstLength - semicolon - 1));
        if (!close)
            return std::nullopt; // a quoted run across the fold: read it joined
        semicolon = static_cast<const char*>(close) - data + 1;
    }
    const QByteArrayView name = ICSContentLine::trimmedHorizontalSpace(raw.first(semicolon));
    if (name.isEmpty())
        return std::nullopt;
    // Then the colon, in this or any later physical line, past the fold's space, with a quoted
    // run going on across folds.
    bool quoted = false;
    qsizetype start = semicolon + 1;
    qsizetype end = firstLength;
    for (;;) {
        for (qsizetype at = start; at < end;) {
            if (quoted) {
                const void* close = std::memchr(data + at, '"', size_t(end - at));
                if (!close)
                    break;
                at = static_cast<const char*>(close) - data + 1;
                quoted = false;
            } else {
                at = ICSByteSearch::findFirstOf<':', '"'>(data, at, end);
                if (at == end)
                    break;
                if (data[at] == ':')
                    return name;
                quoted = true;
                ++at;
            }
        }
        if (end == n)
            return std::nullopt;
        start = end + lineEndLength(data, end, n);
        end = findLineEnd(data, start, n);
        ++start; // the fold's space or tab
    }
}

void joinFolds(QByteArrayView raw, std::string& out)
{
    const char* data = raw.data();
    const qsizetype n = raw.size();
    // Joined, the line is shorter than as written: one allocation at most.
    out.reserve(out.size() + size_t(n));
    qsizetype start = 0;
    for (bool first = true;; first = false) {
        const qsizetype end = findLineEnd(data, start, n);
        const qsizetype skip = first ? 0 : 1;
        if (end - start > skip)
            out.append(data + start + skip, size_t(end - start - skip));
        if (end == n)
            return;
        start = end + lineEndLength(data, end, n);
    }
}

ICSParseResult<ICSComponent> parse(QByteArrayView text)
{
    return parse(text, nullptr, false, false);
}

std::optional<ICSParseError> forEachUnfoldedLine(QByteArrayView text, ICSExpansionDeadline* deadline, bool unfolding,
                                                 const LineHandler& handler)
{
    return forEachLine(text, deadline, unfolding, [&handler](QByteArrayView line, QByteArrayView) { return handler(line); });
}

std::optional<ICSProperty> parseLine(QByteArrayView line)
{
    const std::optional<ICSContentLine> content = ICSContentLine::split(line);
    if (!content)
        return std::nullopt;
    return content->toProperty();
}

QString decodeParameterEscapes(const QString& value)
{
    return ICSEscapes::decode(value, u'^', [](char16_t next, char16_t* out) {
        if (next == u'\'') {
            *out++ = u'"';
        } else if (next == u'^') {
            *out++ = u'^';
        } else if (next == u'n' || next == u'N') {
            *out++ = u'\n';
        } else {
            *out++ = u'^';
            *out++ = next;
        }
        return out;
    });
}

} // namespace vantory::ICSParser
