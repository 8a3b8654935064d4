#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSComponent.h"
#include "LauncherCore/CalendarLinks/Reading/ICSFeedIndex.h"
#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"
#include "LauncherCore/CalendarLinks/Reading/ICSParseResult.h"

#include <QByteArrayView>

#include <optional>
#include <string>
#include <vector>

namespace vantory {

class ICSContentLine;
class ICSExpansionDeadline;

// Nests the logical lines of one text into components below a VCALENDAR root: text before the
// first BEGIN:VCALENDAR is skipped, components beyond the depth limit are dropped with their
// contents, an END closes every inner component still open, and reading stops once the root
// is closed. With an index, the VEVENTs directly below the root are indexed there instead of
// built, and the lines must lie in the index's text.
class ICSComponentBuilder {
public:
    explicit ICSComponentBuilder(ICSExpansionDeadline* deadline, ICSFeedIndex* index = nullptr)
        : deadline_(deadline),
          index_(index)
    {
    }

    // True while the builder wants more lines. `raw` is the line as written, folds included.
    ICSParseResult<bool> take(QByteArrayView line, QByteArrayView raw);
    ICSParseResult<bool> take(QByteArrayView line) { return take(line, line); }
    // The same with a line not yet joined: `first` is its first physical line, `raw` all of them.
    // A property of an indexed event is indexed without joining its folds.
    ICSParseResult<bool> takeFolded(QByteArrayView first, QByteArrayView raw);
    // The root after the last line. Without `requireEnd`, components still open are closed.
    ICSParseResult<ICSComponent> finish(bool requireEnd);

private:
    void begin(QString name);
    void end(const QString& name);
    void closeThrough(size_t index);
    void index(QByteArrayView propertyName, QByteArrayView raw, bool folded);
    // Whether the properties at this depth go to the index: an event directly below the root
    // is open, and nothing inside it.
    bool indexing() const { return indexedEventOpen_ && open_.size() == 2; }

    ICSExpansionDeadline* deadline_;
    ICSFeedIndex* index_;
    ICSFeedIndex::Event indexed_{}; // the event being indexed
    std::string joined_;
    std::vector<ICSComponent> open_;
    // Properties of each open component, collected here and moved into an exactly sized list when
    // the component closes; the buffers are reused from component to component.
    std::vector<std::vector<ICSProperty>> pendingProperties_;
    bool indexedEventOpen_ = false;
    int skipDepth_ = 0;
    int events_ = 0;
    bool tooManyEvents_ = false;
    std::optional<ICSComponent> root_;
    ICSLineCache cache_;
};

} // namespace vantory
