/*
 * Supplies the timeline tests with meetings, a snapshot to hold them and a picture of the
 * resulting widget. Short specs become meetings through makeMeeting, snapshotOf sorts those into
 * today and other days by Berlin dates, and render paints a widget without needing a screen.
 */
#include "TimelineFixtures.h"

#include "LauncherCore/Links/MeetingPlatforms.h"

#include <QPainter>
#include <QWidget>

namespace vantory::test {

using namespace Qt::StringLiterals;

Meeting makeMeeting(const MeetingSpec& spec)
{
    // An empty link means no URL at all, and the platform is then detected from that absent URL.
    std::optional<Url> url = spec.link.isEmpty() ? std::nullopt : Url::parse(spec.link);
    const MeetingPlatform platform = MeetingPlatforms::detect(url);
    // The id is made of title and start, so two specs that share both get the same id.
    return Meeting({.id = u"E-"_s + spec.title + u'-' + QString::number(spec.start.secondsSince2001()),
                    .title = spec.title,
                    .startDate = spec.start,
                    .endDate = spec.start.addSecs(spec.minutes * 60),
                    .url = url,
                    .platform = platform,
                    .calendarIdentifier = QStringLiteral("cal-") + spec.calendar,
                    .isAllDay = spec.allDay,
                    .calendarName = spec.calendar,
                    .calendarColorHex = spec.color});
}

MeetingSnapshot snapshotOf(const QList<Meeting>& meetings, Instant now, Instant generatedAt)
{
    MeetingSnapshot snapshot;
    const QDate today = now.toDateTime(berlin()).date();
    QMap<QDate, QList<Meeting>> otherDays;
    for (const Meeting& meeting : meetings) {
        const QDate day = meeting.startDate().toDateTime(berlin()).date();
        if (day != today)
            otherDays[day].append(meeting);
        else if (meeting.endDate().addSecs(300) > now)
            snapshot.todayUpcoming.append(meeting);
        else
            snapshot.todayPast.append(meeting);
    }
    // QMap walks its keys in ascending order, so the sections come out by date, earlier days
    // included. Inside a section the meetings keep their input order.
    for (auto it = otherDays.cbegin(); it != otherDays.cend(); ++it)
        snapshot.scheduleSections.append(
            {Instant::fromDateTime(it.key().startOfDay(berlin())), it.key().toString(Qt::ISODate), it.value()});
    snapshot.generatedAt = generatedAt;
    snapshot.calendarsReadAt = generatedAt;
    return snapshot;
}

QList<Meeting> busyMorning()
{
    // Listed by start time, since snapshotOf does not sort within a day.
    return {
        makeMeeting({u"Retro"_s, berlinTime(-1, 16), 45, u"https://zoom.us/j/111"_s}),
        makeMeeting({u"Public holiday in Berlin"_s, berlinTime(0, 0), 24 * 60, {}, u"Holidays"_s, u"#E0442F"_s, true}),
        makeMeeting({u"Daily standup"_s, berlinTime(0, 8, 30), 15, u"https://meet.google.com/abc-defg-hij"_s}),
        makeMeeting(
            {u"Design review"_s, berlinTime(0, 9, 30), 60, u"https://zoom.us/j/222"_s, u"Product"_s, u"#8E5CF7"_s}),
        makeMeeting({u"1:1 with Alex & Sam"_s, berlinTime(0, 11), 30,
                     u"https://teams.microsoft.com/l/meetup-join/19%3ameeting"_s}),
        makeMeeting({u"Customer call <b>ACME</b>"_s, berlinTime(0, 14), 60, u"https://acme.webex.com/meet/x"_s,
                     u"Sales"_s, u"#1B7F3B"_s}),
        makeMeeting({u"Focus time"_s, berlinTime(0, 16), 90, {}, u" "_s, u"#999999"_s}),
        makeMeeting({u"Sprint planning"_s, berlinTime(1, 10), 60, u"https://zoom.us/j/333"_s}),
        makeMeeting({u"Quarterly business review with the whole leadership team and guests"_s, berlinTime(3, 15), 120,
                     u"https://whereby.com/acme"_s}),
    };
}

QImage render(QWidget* widget, const PanelStyle& style, qreal scale)
{
    // The image is sized in device pixels and the painter works in widget units: 300×100 at scale
    // 2 gives 600×200 pixels.
    QImage image((QSizeF(widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(style.color(style.theme.surface.background));
    QPainter painter(&image);
    // Leaving out DrawWindowBackground keeps the widget from painting its own window background
    // over the fill.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace vantory::test
