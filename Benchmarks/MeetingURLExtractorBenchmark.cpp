// Join-link extraction on hostile and on typical invitation texts. Every hostile case must stay
// well under 100 ms per call.
#include "LauncherCore/Links/MeetingURLExtractor.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

namespace {

using namespace vantory;

// Runs the join-link extractor over generated texts of around a million UTF-16 units and over a
// folder of sample invitations. Most cases build one text and hand it to a shared loop that passes
// it as the notes, with the other two arguments empty. Two cases have their own loop: one passes a
// parsed link as the first argument, and the other goes through many texts per iteration. Texts
// are built or read before the timing starts.
constexpr qsizetype megabyte = 1024 * 1024;

// Repeats unit until the text has exactly size UTF-16 units. One repetition more than the division
// gives makes sure it is long enough, and truncate cuts the rest, possibly in the middle of a
// unit. The unit must not be empty, since its size is the divisor.
QString repeatedTo(const QString& unit, qsizetype size)
{
    QString text = unit.repeated(size / unit.size() + 1);
    text.truncate(size);
    return text;
}

void extractFromNotes(benchmark::State& state, const QString& notes)
{
    for (auto _ : state) {
        std::optional<Url> link = MeetingURLExtractor::extract(std::nullopt, std::nullopt, notes);
        benchmark::DoNotOptimize(link);
    }
    // Sizes count UTF-16 units, so they are doubled to get bytes: a text of one megabyte here is
    // reported as 2 MiB per iteration.
    state.SetBytesProcessed(state.iterations() * notes.size() * qsizetype(sizeof(char16_t)));
}

void NotesWithoutLinks(benchmark::State& state)
{
    extractFromNotes(state, repeatedTo(QStringLiteral("Please review the agenda before we meet, thanks. "), megabyte));
}

void HttpFragmentsRunTogether(benchmark::State& state)
{
    // 700,000 units in which no scheme is followed by a host, only by the next scheme.
    extractFromNotes(state, QStringLiteral("http://").repeated(100'000));
}

void HttpFragmentsApart(benchmark::State& state)
{
    extractFromNotes(state, QStringLiteral("http:// ").repeated(100'000));
}

void DeeplyNestedBrackets(benchmark::State& state)
{
    // Half a megabyte is 131,072 whole groups of four, so neither side is cut short. The closing
    // text mirrors the opening one, and the single link sits inside 524,288 matching pairs.
    const QString open = repeatedTo(QStringLiteral("([<{"), megabyte / 2);
    const QString close = repeatedTo(QStringLiteral("}>])"), megabyte / 2);
    extractFromNotes(state, open + QStringLiteral("https://zoom.us/j/1") + close);
}

void SingleTokenOfOneMegabyte(benchmark::State& state)
{
    extractFromNotes(state, repeatedTo(QStringLiteral("a"), megabyte));
}

void SingleTokenOfSchemeAndHostCharacters(benchmark::State& state)
{
    // The ten-unit pattern has no spaces, so characters that can belong to a scheme, host or
    // address never let the token end.
    extractFromNotes(state, repeatedTo(QStringLiteral("a.b-c+d@e/"), megabyte));
}

// One user-perceived character of a million units: the character limit alone does not bound it.
void OneCharacterOfOneMegabyte(benchmark::State& state)
{
    // U+0301 is a combining accent, so all of them attach to the one letter in front.
    extractFromNotes(state, u'e' + QString(QChar(0x0301)).repeated(megabyte));
}

// Every link a safe link run together with the next: the regular expressions run on every match.
void SafeLinksRunTogether(benchmark::State& state)
{
    // Each link is 81 units long, which gives 12,945 whole links and a last one cut off after 31
    // units.
    extractFromNotes(
        state,
        repeatedTo(QStringLiteral("https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1"),
                   megabyte));
}

void SafeLinksApart(benchmark::State& state)
{
    extractFromNotes(
        state,
        repeatedTo(QStringLiteral("https://nam12.safelinks.protection.outlook.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1 "),
                   megabyte));
}

// As many links as the character limit allows, none of a known platform: every one is built,
// unwrapped, accepted and looked up.
void ThousandsOfTinyLinks(benchmark::State& state)
{
    // Each 13 units hold a host with a path and an address-like token, both without a scheme.
    extractFromNotes(state, repeatedTo(QStringLiteral("a.io/ b@c.de "), megabyte));
}

// An event's own link of a megabyte, an Outlook safe link whose wrapped link comes after 175,000
// other query items.
void SafeLinkAfterManyQueryItems(benchmark::State& state)
{
    // Each filler item is 6 units with one percent escape, so the items alone make up 1,050,000
    // units, and the wrapped link follows at the very end.
    const QString text = QStringLiteral("https://nam12.safelinks.protection.outlook.com/?")
                         + QStringLiteral("x=%41&").repeated(175'000)
                         + QStringLiteral("url=https%3A%2F%2Fzoom.us%2Fj%2F1");
    const std::optional<Url> direct = Url::parse(text);
    // Without a parsed link the loop would time an extraction from nothing, so the case is
    // reported as an error instead.
    if (!direct) {
        state.SkipWithError("the link does not parse");
        return;
    }
    for (auto _ : state) {
        std::optional<Url> link = MeetingURLExtractor::extract(direct, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(link);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(char16_t)));
}

void TypicalInvitations(benchmark::State& state)
{
    const QDir folder(QStringLiteral(VANTORY_TEST_FIXTURES_DIR "/invitations"));
    QStringList texts;
    // Sorted by name, so the texts are read in the same order every time. A file that can't be
    // opened is left out.
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    if (texts.isEmpty()) {
        state.SkipWithError("no invitation fixtures");
        return;
    }
    for (auto _ : state) {
        for (const QString& text : texts) {
            std::optional<Url> link = MeetingURLExtractor::extract(std::nullopt, std::nullopt, text);
            benchmark::DoNotOptimize(link);
        }
    }
    // One iteration covers all the texts, so the reported time is for the whole set, while items
    // per second counts single invitations.
    state.SetItemsProcessed(state.iterations() * texts.size());
}

} // namespace

BENCHMARK(NotesWithoutLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(HttpFragmentsRunTogether)->Unit(benchmark::kMillisecond);
BENCHMARK(HttpFragmentsApart)->Unit(benchmark::kMillisecond);
BENCHMARK(DeeplyNestedBrackets)->Unit(benchmark::kMillisecond);
BENCHMARK(SingleTokenOfOneMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(SingleTokenOfSchemeAndHostCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(OneCharacterOfOneMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(SafeLinksRunTogether)->Unit(benchmark::kMillisecond);
BENCHMARK(SafeLinksApart)->Unit(benchmark::kMillisecond);
BENCHMARK(ThousandsOfTinyLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(SafeLinkAfterManyQueryItems)->Unit(benchmark::kMillisecond);
BENCHMARK(TypicalInvitations)->Unit(benchmark::kMicrosecond);

// Supplies main without creating a Qt application object, so code measured here has to work
// without one.
BENCHMARK_MAIN();
