#include "LauncherCore/Repository/MeetingInputKeys.h"

#include "LauncherCore/Repository/MeetingTimesAndLinkKey.h"

#include <algorithm>

namespace vantory::MeetingDeduplication {

namespace {

// Asks for the parts of a meeting's fields that the groupings read, ahead of their use.
void prefetchFields(const Meeting& m)
{
    __builtin_prefetch(&m.id()); // with the title and times
    __builtin_prefetch(&m.url());
    __builtin_prefetch(&m.externalUID());
}

// Asks for the texts the groupings hash; the fields must be at hand already.
void prefetchTexts(const Meeting& m)
{
    if (m.url())
        __builtin_prefetch(m.url()->text().constData());
    if (m.externalUID())
        __builtin_prefetch(m.externalUID()->constData());
}

} // namespace

std::vector<MeetingInputKeys> MeetingInputKeys::read(const QList<Meeting>& input)
{
    constexpr qsizetype fieldsAhead = 16;
    constexpr qsizetype textsAhead = 8;
    const qsizetype count = input.size();
    std::vector<MeetingInputKeys> inputKeys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < std::min(count, fieldsAhead); ++i)
        prefetchFields(input.at(i));
    for (qsizetype i = 0; i < count; ++i) {
        if (i + fieldsAhead < count)
            prefetchFields(input.at(i + fieldsAhead));
        if (i + textsAhead < count)
            prefetchTexts(input.at(i + textsAhead));
        const Meeting& m = input.at(i);
        MeetingInputKeys& keys = inputKeys[size_t(i)];
        if (const std::optional<QString>& uid = m.externalUID(); uid && !uid->isEmpty()) {
            const std::optional<Instant>& occurrence = m.originalOccurrenceDate();
            keys.hasUID = true;
            keys.uid = qHashMulti(0, *uid, occurrence.has_value(), occurrence.value_or(Instant()));
        }
        keys.timesAndLink = MeetingTimesAndLinkKey::hash(m);
    }
    return inputKeys;
}

} // namespace vantory::MeetingDeduplication
