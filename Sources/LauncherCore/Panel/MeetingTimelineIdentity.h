#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "SharedCore/Instant.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The text identities of the timeline: occurrence keys of meetings, ids of day headers, and the
// meeting the list opens on. The rows, the de-duplication and the anchor all compare these texts,
// so each is made in exactly one place.
namespace vantory::MeetingTimelineIdentity {

// Seconds since 2001-01-01 00:00:00 UTC as a double, the form the keys are made from.
double referenceSeconds(Instant instant);

// "meeting:" + id + ":" + the decimal digits of the start's IEEE-754 bit pattern read as an unsigned
// 64-bit number. Two occurrences share a key exactly when their ids are equal and their starts are
// bit-for-bit equal, so starts that differ in the last bit of the double are told apart.
QString occurrenceKey(const Meeting& meeting);
QString occurrenceKey(QStringView meetingID, double startSecondsSince2001);

// "header-" + the day's start in seconds since 2001 as the shortest decimal that reads back to the
// same double, always with a fractional part ("header-757382400.0").
QString headerID(Instant dayStart);
QString headerID(double dayStartSecondsSince2001);

// Every meeting of the snapshot once, in the order today's upcoming, today's past, then each
// schedule section; of two with one occurrence key the first is kept where it is.
QList<Meeting> allSnapshotMeetings(const MeetingSnapshot& snapshot);

// The occurrence key of the meeting the list opens on: the earliest of the just-started meetings;
// else the earliest of those still to start; else the one that started last. Ties on the start
// keep the first in `meetings`. Nothing without meetings.
std::optional<QString> startupAnchorOccurrenceID(const QList<Meeting>& meetings, Instant now);

} // namespace vantory::MeetingTimelineIdentity
