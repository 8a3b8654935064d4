#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "LauncherCore/Repository/MeetingSnapshot.h"
#include "Vantory/MenuBar/TimelineDisplay.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QTime>
#include <QTimeZone>

class QWidget;

namespace vantory::test {

inline const QTimeZone& berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// A Tuesday morning in Berlin, the timeline's "now" in these tests.
inline const QDate& testDay()
{
    static const QDate day(2025, 3, 4);
    return day;
}

inline Instant berlinTime(int dayOffset, int hour, int minute = 0)
{
    return Instant::fromDateTime(QDateTime(testDay().addDays(dayOffset), QTime(hour, minute), berlin()));
}

inline TimelineDisplay berlinDisplay(MeetingListOrder order = MeetingListOrder::upcomingFirst)
{
    return {order, RowDensity::compact, true, berlin(), berlin()};
}

inline PanelStyle lightStyle()
{
    return PanelStyle{VantoryTheme::standard(), Appearance::standardLight()};
}

inline PanelStyle darkStyle()
{
    return PanelStyle{VantoryTheme::standard(), Appearance::standardDark()};
}

struct MeetingSpec {
    QString title;
    Instant start;
    int minutes = 60;
    QString link = {};
    QString calendar = QStringLiteral("Work");
    QString color = QStringLiteral("#2F7FE0");
    bool allDay = false;
};

Meeting makeMeeting(const MeetingSpec& spec);

// A snapshot holding `meetings` split as the repository does around `now` (Berlin days), made and
// read at `generatedAt`.
MeetingSnapshot snapshotOf(const QList<Meeting>& meetings, Instant now, Instant generatedAt);

inline MeetingListLoadState loaded(MeetingSnapshot snapshot)
{
    return MeetingListLoadState::loaded(std::move(snapshot), false);
}

// A morning with a meeting just started, the next one, later ones, past ones, an all-day one and
// meetings on the days around it; titles with markup and ampersands stay text.
QList<Meeting> busyMorning();

// `widget` drawn at `scale` device pixels per unit on a filled background of the style.
QImage render(QWidget* widget, const PanelStyle& style, qreal scale);

} // namespace vantory::test
