#include "LauncherCore/CalendarLinks/Reading/ICSEventLines.h"

#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

namespace vantory {

const ICSProperty* ICSEventLines::first(ICSPropertyName name) const
{
    const size_t slot = size_t(name);
    if (!looked_[slot]) {
        looked_[slot] = true;
        const ICSFeedIndex::Line* line = index_.lines.data() + event_.firstLine;
        for (const ICSFeedIndex::Line* end = line + event_.lineCount; line != end; ++line) {
            if (line->name == name) {
                firsts_[slot] = property(*line);
                break;
            }
        }
    }
    return firsts_[slot] ? &*firsts_[slot] : nullptr;
}

ICSProperty ICSEventLines::property(const ICSFeedIndex::Line& line) const
{
    QByteArrayView text(index_.text.constData() + line.offset, line.length);
    if (line.folded) {
        joined_.clear();
        ICSParser::joinFolds(text, joined_);
        text = QByteArrayView(joined_.data(), qsizetype(joined_.size()));
    }
    // The line split when it was indexed, so it splits again.
    return ICSContentLine::split(text)->toProperty(&cache_);
}

} // namespace vantory
