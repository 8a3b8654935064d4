#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSFeedIndex.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParseResult.h"
#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace vantory {

class ICSExpansionDeadline;

// The iCalendar text reader: feed bytes to a tree of components below one VCALENDAR root.
// Feeds are outside input, so the reader bounds nesting, events and time, skips malformed lines
// instead of failing, and stops at the end of the first calendar. Pure functions; texts are
// UTF-8 bytes throughout and only kept names and values become QStrings.
namespace ICSParser {

// Most components open at once, VCALENDAR included; deeper ones are dropped with their contents.
inline constexpr int maxDepth = 8;
// Most VEVENT components in one text.
inline constexpr int maxEvents = 50000;

// Removes the folds from the raw bytes (a line end followed by one space or tab), so a fold that
// splits a UTF-8 sequence still gives the whole character, then checks the encoding: bytes that
// are not valid UTF-8 are read as ISO Latin-1, one character per byte. The result is always UTF-8.
// The deadline is charged once per line end; expiry gives tooComplex.
ICSParseResult<QByteArray> text(const QByteArray& body, ICSExpansionDeadline* deadline = nullptr);

// The calendar in `text` (UTF-8). `requireEnd` refuses a calendar without its END:VCALENDAR;
// `unfolded` says the folds were removed already (by `text`), otherwise continuation lines are
// joined here. A leading byte-order mark is skipped.
ICSParseResult<ICSComponent> parse(QByteArrayView text, ICSExpansionDeadline* deadline, bool requireEnd, bool unfolded);
// The same without a deadline, with folds to join and an unterminated calendar closed.
ICSParseResult<ICSComponent> parse(QByteArrayView text);

// A feed body read as `text` and `parse` with `requireEnd` read it, charging the deadline alike,
// but with the VEVENTs directly below the calendar indexed instead of built (ICSFeedIndex).
ICSParseResult<ICSFeedIndex> index(const QByteArray& body, ICSExpansionDeadline* deadline);
// The name of the logical line whose physical lines are `raw` (as `forEachUnfoldedLine` reads
// them), found without joining them: when its first physical line, `firstLength` bytes, ends
// the name with an unquoted ";" and holds no unquoted ":" before it, and a later physical line
// holds the unquoted ":" that makes it a property line. Nothing otherwise (also for an empty
// name), when the line is to be joined and split whole.
std::optional<QByteArrayView> nameBeforeFold(QByteArrayView raw, qsizetype firstLength);
// Appends the logical line whose physical lines are `raw` (as `forEachUnfoldedLine` reads
// them when unfolding) to `out`.
void joinFolds(QByteArrayView raw, std::string& out);

// Calls `handler` with each non-empty logical line in order until it answers false or fails;
// its error is returned. When `unfolding`, a line beginning with a space or tab continues the
// one before it, without that first character. Each physical line charges the deadline one step.
using LineHandler = std::function<ICSParseResult<bool>(QByteArrayView line)>;
std::optional<ICSParseError> forEachUnfoldedLine(QByteArrayView text, ICSExpansionDeadline* deadline, bool unfolding,
                                                 const LineHandler& handler);

// One logical line to a property, or nothing without an unquoted ":" or with an empty name.
std::optional<ICSProperty> parseLine(QByteArrayView line);

// RFC 6868: ^' is a double quote, ^^ a caret, ^n or ^N a line feed; any other caret stays.
QString decodeParameterEscapes(const QString& value);

} // namespace ICSParser

} // namespace vantory
