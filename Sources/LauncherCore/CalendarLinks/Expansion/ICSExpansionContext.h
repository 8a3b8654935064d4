#pragma once

#include "LauncherCore/CalendarLinks/Diagnostics/ICSExpansionDeadline.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSOccurrenceRef.h"
#include "LauncherCore/CalendarLinks/Expansion/ICSSeriesMemo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace vantory {

// The state of one indexed expansion call: its deadline, the cap on the whole output, the flags
// that report an incomplete result, and the series memos. Belongs to the one job that runs the
// call; not locked.
class ICSExpansionContext {
public:
    ICSExpansionContext(ICSExpansionDeadline& deadline, qsizetype maxOccurrences)
        : deadline_(deadline),
          maxOccurrences_(maxOccurrences)
    {
    }
    ICSExpansionContext(const ICSExpansionContext&) = delete;
    ICSExpansionContext& operator=(const ICSExpansionContext&) = delete;

    // Appends the reference unless the output is at the cap; a reference offered at the cap is
    // dropped and ends the deadline, so every later step stops.
    void emit(const ICSOccurrenceRef& ref, QList<ICSOccurrenceRef>& output);
    // The memo of a series key; one object per key for the life of the context.
    ICSSeriesMemo& memo(const QString& key);

    ICSExpansionDeadline& deadline() const { return deadline_; }
    qsizetype maxOccurrences() const { return maxOccurrences_; }

    // A reference was offered at the cap.
    bool isFull = false;
    // A rule series stopped at its period cap.
    bool isTruncated = false;

private:
    ICSExpansionDeadline& deadline_;
    qsizetype maxOccurrences_;
    // Held by pointer so that references handed out stay valid as the table grows.
    QHash<QString, std::shared_ptr<ICSSeriesMemo>> memos_;
};

} // namespace vantory
