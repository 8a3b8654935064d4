#pragma once

#include "LauncherCore/Links/LinkDetecting.h"
#include "SharedCore/Url.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Finds the one link by which a meeting is joined, in an event's own URL, its location and its
// notes. Invitation texts come from anyone who can send an invitation, so every step is bounded:
// only the first `characterLimit` characters of a text are looked at, link detection runs in
// pieces between which the caller may stop it, and nothing recurses over the text.
// Pure functions over constants made once; safe on any thread.
namespace vantory::MeetingURLExtractor {

// Characters (grapheme clusters) of a text that are looked at; the rest is ignored.
inline constexpr qsizetype characterLimit = 20'000;
// ...and at most this many UTF-16 units of them, however long a character is.
inline constexpr qsizetype unitLimit = 4 * characterLimit;
// A piece of text for the detector normally ends at white space after this many UTF-16 units...
inline constexpr qsizetype pieceLength = 1'000;
// ...and is cut inside a word after this many.
inline constexpr qsizetype maximumPieceLength = 8'192;
// Units on either side of a cut examined to keep a character whole.
inline constexpr qsizetype characterWindow = 64;
// Progress reports of the detector between two questions to the stop condition.
inline constexpr int progressReportsPerQuestion = 64;

struct ScanResult {
    std::optional<Url> url;
    // False only when the stop condition ended the scan; the scan then carries no link.
    bool isComplete = true;
    friend bool operator==(const ScanResult&, const ScanResult&) = default;
};

using AcceptTest = std::function<bool(const Url&)>;
using ContinueTest = std::function<bool()>;

// The join link: `scan` with `isOpenableJoinURL` and no stop.
std::optional<Url> extract(const std::optional<Url>& directURL, const std::optional<QString>& location,
                           const std::optional<QString>& notes);

// The direct link when it passes `accept` (after unwrapping a safe link); otherwise the first
// accepted link of a known platform in the location, then the notes; otherwise the first accepted
// link of any kind; otherwise the first token written in a platform's own scheme. `shouldContinue`
// is asked only while the location and notes are searched; when it answers false the scan ends
// at once with no link and not complete. Both tests run on the caller's thread and are not kept.
ScanResult scan(const std::optional<Url>& directURL, const std::optional<QString>& location,
                const std::optional<QString>& notes, const AcceptTest& accept, const ContinueTest& shouldContinue);

// The URL has a scheme and, lower-cased, it is one of `openableSchemes`.
bool isOpenableJoinURL(const Url& url);
// Every scheme of the platform table.
const QSet<QString>& knownSchemes();
// `knownSchemes` and "http", "https" (lower case).
const QSet<QString>& openableSchemes();

// The link inside an Outlook safe link ("url" query item) when it is an http(s) link of Zoom,
// Google Meet, Microsoft Teams or Webex; otherwise `url` itself. One level only.
Url unwrappingSafeLinks(const Url& url);

// The steps of a scan, open for their tests.

// The process-wide detector the scan uses.
const LinkDetecting& linkDetector();
// The links of a text in order, unwrapped, or nothing when `shouldContinue` stopped the search.
std::optional<QList<Url>> detectURLs(QStringView text, const ContinueTest& shouldContinue);
// As above with the given detector; no detector finds no links.
std::optional<QList<Url>> detectURLs(QStringView text, const ContinueTest& shouldContinue,
                                     const LinkDetecting* detector);
// The first token of the text that is a URL in one of `knownSchemes` (without surrounding
// brackets and trailing ".,;").
std::optional<Url> detectKnownScheme(QStringView text);
// For a link run together with a following http(s) safe link: the text of the first link.
std::optional<QString> firstLink(QStringView text);
// A text cut out of a detected link as a URL: as written when it starts with a scheme, else with
// the detected http(s) scheme put in front.
std::optional<Url> webURL(QStringView text, const std::optional<QString>& detectedScheme);
// Where the piece of `units` that starts at `start` ends.
qsizetype pieceEnd(QStringView units, qsizetype start);
// A cut at `index` moved so that it does not split a character: back to the character's start,
// or forward to its end when that start is not after `pieceStart`.
qsizetype characterBoundary(QStringView units, qsizetype pieceStart, qsizetype index);
// Units 9 to 13 and 32, and every other non-surrogate unit that is Unicode white space or a line break.
bool isWhitespace(char16_t unit);

} // namespace vantory::MeetingURLExtractor
