/*
 * Recognises the meeting platform of a URL by looking up its scheme and host in a fixed table. The
 * table is built once, and two hash indexes are derived from it, one by scheme and one by domain,
 * each made on first use. Detection tries the scheme first, then the special rule for Slack's web
 * host, then the host with its parent domains. Each index entry keeps its row's position, which
 * settles a host that matches several rows.
 */
#include "LauncherCore/Links/MeetingPlatforms.h"

#include <array>

namespace vantory::MeetingPlatforms {

namespace {

// The hosts are the services' published meeting-link forms.
QList<PlatformDescriptor> buildTable()
{
    using P = MeetingPlatform;
    // The bundle identifier defaults to none, so rows without one can leave it out.
    const auto row = [](P platform, const char* name, QStringList domains, QStringList schemes,
                        std::optional<QString> bundle = std::nullopt) {
        return PlatformDescriptor{platform, QString::fromUtf8(name), std::move(domains), std::move(schemes),
                                  std::move(bundle)};
    };
    // Rows must follow the enum's order, since descriptor() indexes by it. Domains and schemes
    // must be in lower case, because detect lowers its input before the exact lookup. A domain
    // also covers its subdomains.
    return {
        row(P::zoom, "Zoom", {"zoom.us", "zoom.com", "zoomgov.com"}, {"zoommtg", "zoomus", "zoom"}, "us.zoom.xos"),
        row(P::meet, "Google Meet", {"meet.google.com"}, {"meet"}),
        row(P::teams, "Microsoft Teams", {"teams.microsoft.com", "teams.live.com", "teams.cloud.microsoft"},
            {"msteams", "microsoft-teams"}, "com.microsoft.teams2"),
        row(P::webex, "Webex", {"webex.com"}, {"webex", "webexteams"}, "com.cisco.webexmeetings"),
        row(P::hangouts, "Google Hangouts", {"hangouts.google.com"}, {"hangouts"}),
        row(P::jitsi, "Jitsi", {"meet.jit.si", "jit.si"}, {"jitsi-meet"}),
        row(P::ringCentral, "RingCentral", {"ringcentral.com", "video.ringcentral.com"}, {"rcmobile", "ringcentral"},
            "com.ringcentral.RingCentral"),
        row(P::amazonChime, "Amazon Chime", {"chime.aws", "app.chime.aws"}, {"chime"}, "com.amazon.Chime"),
        row(P::goToMeeting, "GoTo Meeting",
            {"gotomeeting.com", "global.gotomeeting.com", "meet.goto.com", "gotowebinar.com"}, {"gotomeeting"},
            "com.logmein.GoToMeeting"),
        row(P::whereby, "Whereby", {"whereby.com"}, {}),
        row(P::skype, "Skype", {"join.skype.com", "meet.lync.com"}, {"skype"}),
        row(P::slack, "Slack Huddle", {}, {"slack"}),
        row(P::discord, "Discord", {"discord.gg"}, {"discord"}),
        row(P::blueJeans, "BlueJeans", {"bluejeans.com"}, {"bjn"}),
        row(P::zohoMeeting, "Zoho Meeting", {"meeting.zoho.com", "meeting.zoho.eu", "meet.zoho.com"}, {}),
        row(P::lifesize, "Lifesize", {"call.lifesizecloud.com"}, {}),
        row(P::livestorm, "Livestorm", {"app.livestorm.co"}, {}),
        row(P::gather, "Gather", {"app.gather.town"}, {}),
        row(P::around, "Around", {"around.co"}, {}),
        row(P::tuple, "Tuple", {"tuple.app"}, {"tuple"}),
        row(P::streamYard, "StreamYard", {"streamyard.com"}, {}),
        row(P::dialpad, "Dialpad Meetings", {"meetings.dialpad.com"}, {}),
        row(P::vonage, "Vonage Meetings", {"meetings.vonage.com"}, {}),
        row(P::eightByEight, "8x8 Meet", {"8x8.vc"}, {}),
        row(P::livekit, "LiveKit Meet", {"meet.livekit.io"}, {}),
        row(P::tencentMeeting, "Tencent Meeting", {"meeting.tencent.com", "voovmeeting.com"}, {}),
        row(P::lark, "Lark Meetings", {"vc.larksuite.com", "vc.feishu.cn"}, {}),
        row(P::pumble, "Pumble", {"meet.pumble.com"}, {}),
        row(P::riverside, "Riverside", {"riverside.fm"}, {}),
        row(P::demio, "Demio", {"event.demio.com", "my.demio.com"}, {}),
        row(P::faceTime, "FaceTime", {"facetime.apple.com"}, {"facetime", "facetime-audio"}, "com.apple.FaceTime"),
        row(P::phone, "Phone", {}, {"tel"}),
    };
}

// An earlier row keeps a text that a later one lists again.
QHash<QString, IndexEntry> buildIndex(QStringList PlatformDescriptor::*list)
{
    // The member pointer picks the list to index, so schemes and domains share the same rule for
    // duplicates.
    QHash<QString, IndexEntry> index;
    const QList<PlatformDescriptor>& table = descriptors();
    for (int position = 0; position < table.size(); ++position) {
        for (const QString& text : table[position].*list) {
            if (!index.contains(text))
                index.insert(text, IndexEntry{position, table[position].platform});
        }
    }
    return index;
}

} // namespace

// Built on the first call, after which callers share one table; the indexes come through here too,
// so it exists before they do.
const QList<PlatformDescriptor>& descriptors()
{
    static const QList<PlatformDescriptor> table = buildTable();
    return table;
}

const QHash<QString, IndexEntry>& schemeIndex()
{
    static const QHash<QString, IndexEntry> index = buildIndex(&PlatformDescriptor::schemes);
    return index;
}

const QHash<QString, IndexEntry>& domainIndex()
{
    static const QHash<QString, IndexEntry> index = buildIndex(&PlatformDescriptor::domains);
    return index;
}

MeetingPlatform detect(const std::optional<Url>& url)
{
    if (!url)
        return MeetingPlatform::unknown;
    // The dereferenced value is a plain Url, so this picks the other overload and does not call
    // itself.
    return detect(*url);
}

MeetingPlatform detect(const Url& url)
{
    const auto byScheme = schemeIndex().constFind(url.scheme().toLower());
    if (byScheme != schemeIndex().constEnd())
        return byScheme->platform;

    // Links without a host, such as "mailto:" addresses, end here.
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return MeetingPlatform::unknown;

    // This host serves more than huddles, so it is judged by path and has no row in the table;
    // other pages on it are `unknown`.
    if (host == QStringView(slackWebApplicationHost)) {
        // The path as the user reads it: "/%68uddle" is a huddle too.
        const QString path = Url::percentDecode(url.path()).value_or(url.path());
        // A path that cannot be decoded is tested as written. Only the beginning has to match, in
        // either case, so "/Huddle/T1/C2" counts.
        return path.startsWith(u"/huddle", Qt::CaseInsensitive) ? MeetingPlatform::slack : MeetingPlatform::unknown;
    }

    // The host itself, then each parent domain: a.b.c, b.c, c. The earliest row wins.
    const QHash<QString, IndexEntry>& domains = domainIndex();
    std::optional<IndexEntry> best;
    qsizetype start = 0;
    // For "us02web.zoom.us" the lookups are the whole host, "zoom.us" from index 8, which is row
    // 0, and "us" from 13. Cutting only after dots keeps "notzoom.us" from matching "zoom.us".
    while (start >= 0) {
        const auto found = domains.constFind(host.sliced(start));
        // The walk goes on after a hit, since a parent domain could belong to an earlier row. On
        // equal positions the first hit stays: "video.ringcentral.com" and "ringcentral.com" are
        // the same row.
        if (found != domains.constEnd() && (!best || found->position < best->position))
            best = *found;
        const qsizetype dot = host.indexOf(u'.', start);
        // After a trailing dot `start` equals the host's length; sliced() accepts that and gives
        // an empty text, and the next search finds no dot and ends the loop.
        start = dot < 0 ? -1 : dot + 1;
    }
    return best ? best->platform : MeetingPlatform::unknown;
}

} // namespace vantory::MeetingPlatforms
