/*
 * Builds the component tree with a stack: BEGIN pushes onto open_, properties gather in the
 * pending buffer of the same depth, and END pops, moving each closed component into its parent or,
 * at the bottom, into root_. With an index, an event directly below the root leaves line positions
 * and counts there instead. Lines are fed in until a call gives false or an error; finish then
 * moves the root out, so it is called once.
 */
#include "LauncherCore/CalendarLinks/Reading/ICSComponentBuilder.h"

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Reading/ICSContentLine.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParser.h"

#include <iterator>

namespace vantory {

ICSParseResult<bool> ICSComponentBuilder::take(QByteArrayView line, QByteArrayView raw)
{
    // Charged before the split, so lines that turn out to be unusable count against the deadline
    // too.
    if (deadline_ && !deadline_->charge(1))
        return ICSParseError::tooComplex;
    const std::optional<ICSContentLine> content = ICSContentLine::split(line);
    if (!content)
        return true;
    const ICSContentLine::Kind kind = content->kind();
    if (kind == ICSContentLine::Kind::begin) {
        begin(content->upperCasedTrimmedValue(&cache_));
        if (tooManyEvents_)
            return ICSParseError::tooComplex;
    } else if (kind == ICSContentLine::Kind::end) {
        end(content->upperCasedTrimmedValue(&cache_));
    } else if (skipDepth_ == 0 && indexing()) {
        // Joining removes bytes, so a raw line longer than the joined one was folded.
        index(content->name(), raw, raw.size() != line.size());
    } else if (skipDepth_ == 0 && !open_.empty()) {
        pendingProperties_[open_.size() - 1].push_back(content->toProperty(&cache_));
    }
    return !root_.has_value();
}

ICSParseResult<bool> ICSComponentBuilder::takeFolded(QByteArrayView first, QByteArrayView raw)
{
    if (raw.size() == first.size())
        return take(first, raw);
    // A line whose first physical line holds its colon has its name and parameters there; one
    // whose name ends there needs only a look for its colon.
    if (skipDepth_ == 0 && indexing()) {
        std::optional<QByteArrayView> name;
        if (const std::optional<ICSContentLine> content = ICSContentLine::split(first))
            name = content->name();
        else
            name = ICSParser::nameBeforeFold(raw, first.size());
        // BEGIN and END fall through to the joined path, because their values change the nesting.
        if (name && ICSContentLine::kindOf(*name) == ICSContentLine::Kind::property) {
            // This path bypasses take, so it makes the line's charge itself.
            if (deadline_ && !deadline_->charge(1))
                return ICSParseError::tooComplex;
            index(*name, raw, true);
            return true;
        }
    }
    joined_.clear();
    ICSParser::joinFolds(raw, joined_);
    return take(QByteArrayView(joined_.data(), qsizetype(joined_.size())), raw);
}

void ICSComponentBuilder::index(QByteArrayView propertyName, QByteArrayView raw, bool folded)
{
    // Counts every property, while only those with a known name get a line entry.
    ++indexed_.propertyCount;
    const ICSPropertyName name = ICSPropertyNames::of(propertyName);
    if (name != ICSPropertyName::other)
        index_->lines.push_back(
            {std::uint32_t(raw.data() - index_->text.constData()), std::uint32_t(raw.size()), name, folded});
}

void ICSComponentBuilder::begin(QString name)
{
    if (open_.empty() && name != u"VCALENDAR")
        return;
    // Counts nesting inside a dropped component: two nested BEGINs past the limit give 2, and two
    // ENDs that match no open component bring it back to 0.
    if (skipDepth_ > 0 || open_.size() >= size_t(ICSParser::maxDepth)) {
        ++skipDepth_;
        return;
    }
    // Only events that get this far are counted; those in skipped components returned above.
    if (name == u"VEVENT" && ++events_ > ICSParser::maxEvents) {
        tooManyEvents_ = true;
        return;
    }
    open_.push_back(ICSComponent{std::move(name), {}, {}});
    // Grows only, so each depth keeps its buffer for the next component.
    if (pendingProperties_.size() < open_.size())
        pendingProperties_.resize(open_.size());
    if (index_ && open_.size() == 2 && open_[1].name == u"VEVENT") {
        indexedEventOpen_ = true;
        indexed_ = {std::uint32_t(index_->lines.size()), 0, 0};
    }
}

void ICSComponentBuilder::end(const QString& name)
{
    // Searches from the innermost outwards: with VCALENDAR, VEVENT and VALARM open, END:VEVENT
    // closes VALARM, then VEVENT.
    for (size_t i = open_.size(); i-- > 0;) {
        if (open_[i].name == name) {
            skipDepth_ = 0;
            closeThrough(i);
            return;
        }
    }
    if (skipDepth_ > 0)
        --skipDepth_;
}

void ICSComponentBuilder::closeThrough(size_t index)
{
    while (open_.size() > index) {
        ICSComponent closed = std::move(open_.back());
        open_.pop_back();
        // After the pop, the stack size is the closed component's own depth index.
        std::vector<ICSProperty>& pending = pendingProperties_[open_.size()];
        closed.properties.reserve(qsizetype(pending.size()));
        std::move(pending.begin(), pending.end(), std::back_inserter(closed.properties));
        pending.clear();
        if (open_.empty()) {
            root_ = std::move(closed);
        } else if (index_ && open_.size() == 1 && closed.name == u"VEVENT") {
            indexedEventOpen_ = false;
            // An event that began at entry 40 and closes with 47 entries has 7 lines.
            indexed_.lineCount = std::uint32_t(index_->lines.size()) - indexed_.firstLine;
            index_->events.push_back(indexed_);
        } else {
            open_.back().children.append(std::move(closed));
        }
    }
}

ICSParseResult<ICSComponent> ICSComponentBuilder::finish(bool requireEnd)
{
    if (!root_) {
        // An empty stack without a root means no VCALENDAR was ever opened.
        if (requireEnd || open_.empty())
            return ICSParseError::notICalendar;
        closeThrough(0);
    }
    if (root_->name != u"VCALENDAR")
        return ICSParseError::notICalendar;
    return std::move(*root_);
}

} // namespace vantory
