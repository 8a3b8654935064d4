#include "LauncherCore/CalendarLinks/Reading/ICSEventLines.h"

#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

namespace vantory {

ICSEventLines::ICSEventLines(const ICSFeedIndex& index, const ICSFeedIndex::Event& event, ICSLineCache& cache)
    : index_(index),
      event_(event),
      cache_(cache)
{
    // Reading an event asks for some twenty names: one pass finds them all.
    firstLines_.fill(event.lineCount);
    const ICSFeedIndex::Line* lines = index.lines.data() + event.firstLine;
    for (std::uint32_t i = event.lineCount; i-- > 0;)
        firstLines_[size_t(lines[i].name)] = i;
}

const ICSProperty* ICSEventLines::first(ICSPropertyName name) const
{
    const size_t slot = size_t(name);
    const std::uint32_t at = firstLines_[slot];
    if (at == event_.lineCount)
        return nullptr;
    if (!firsts_[slot])
        firsts_[slot] = property(index_.lines[event_.firstLine + at]);
    return &*firsts_[slot];
}

ICSProperty ICSEventLines::property(const ICSFeedIndex::Line& line) const
{
    QByteArrayView text(index_.text.constData() + line.offset, line.length);
    if (line.folded) {
        joined_.clear();
        ICSParser::joinFolds(text, joined_);
        text = QByteArrayView(joined_.data(), qsizetype(joined_.size()));
    }
    // The line split when it was indexed, so it splits again (an empty property stands in, should
    // it not). Date-times and UIDs differ from
    // event to event and are read, not kept: sharing their texts would only fill the cache.
    const bool shareValue = line.name != ICSPropertyName::uid && line.name != ICSPropertyName::dtstart
                            && line.name != ICSPropertyName::dtend && line.name != ICSPropertyName::recurrenceID
                            && line.name != ICSPropertyName::rdate && line.name != ICSPropertyName::exdate;
    const std::optional<ICSContentLine> content = ICSContentLine::split(text);
    if (!content)
        return {ICSPropertyNames::string(line.name), {}, {}};
    return content->toProperty(ICSPropertyNames::string(line.name), cache_, shareValue);
}

} // namespace vantory
