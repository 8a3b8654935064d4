#pragma once

#include "LauncherCore/Panel/TimelineEntry.h"

#include <QString>

#include <optional>

namespace vantory {

// One element of the timeline: a day header, a meeting, the invisible snap anchor or the now
// marker. Its id is the identity of its view, stable across redraws.
class TimelineItem {
public:
    enum class Kind { header, meeting, snapAnchor, nowMarker };

    static inline const QString snapAnchorID = QStringLiteral("timeline-snap-anchor");
    static inline const QString nowMarkerID = QStringLiteral("timeline-now-marker");

    static TimelineItem header(QString title, QString id);
    static TimelineItem meeting(TimelineEntry entry);
    static TimelineItem snapAnchor();
    static TimelineItem nowMarker();

    Kind kind() const { return kind_; }
    const QString& id() const { return id_; }
    // The day title of a header; empty for the other kinds.
    const QString& title() const { return title_; }
    // The entry of a meeting item; nothing for the other kinds.
    const std::optional<TimelineEntry>& entry() const { return entry_; }

    friend bool operator==(const TimelineItem&, const TimelineItem&) = default;

private:
    TimelineItem(Kind kind, QString id) : kind_(kind), id_(std::move(id)) { }

    Kind kind_;
    QString id_;
    QString title_;
    std::optional<TimelineEntry> entry_;
};

} // namespace vantory
