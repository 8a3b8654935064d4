/*
 * Prepares the texts for a meeting's detail panel. participantSummary turns the participant list
 * into one line of bounded length. inviteNotesPreview walks the notes line by line, drops each
 * line in which holdsLink finds a link marker, and returns nothing if no text is left.
 */
#include "LauncherCore/Panel/MeetingDetailText.h"

#include "SharedCore/WhiteSpace.h"

#include <QStringList>

namespace vantory::MeetingDetailText {

namespace {

constexpr qsizetype summaryLimit = 8;

// A marker anywhere in the line counts, in upper or lower case, so text that shares a line with a
// link is dropped too.
bool holdsLink(QStringView line)
{
    static const QString markers[] = {QStringLiteral("https://"), QStringLiteral("http://"),
                                      QStringLiteral("zoommtg://"), QStringLiteral("msteams:")};
    for (const QString& marker : markers) {
        if (line.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool hasInviteDetails(const Meeting& meeting)
{
    return meeting.location() || meeting.organizer() || !meeting.participants().isEmpty();
}

QString participantSummary(const Meeting& meeting)
{
    const QList<MeetingParticipant>& participants = meeting.participants();
    QStringList entries;
    for (qsizetype i = 0; i < participants.size() && i < summaryLimit; ++i) {
        const MeetingParticipant& p = participants[i];
        QString entry = p.displayName();
        // The current user is marked "(you)" even when also the organizer. The status suffix is
        // separate, so "Ann (you) · declined" is possible.
        if (p.isCurrentUser())
            entry += QStringLiteral(" (you)");
        else if (p.role() == MeetingParticipant::Role::organizer)
            entry += QStringLiteral(" (organizer)");
        if (p.status() == MeetingParticipant::Status::declined)
            entry += QStringLiteral(" \u00B7 declined");
        else if (p.status() == MeetingParticipant::Status::tentative)
            entry += QStringLiteral(" \u00B7 tentative");
        entries.append(entry);
    }
    // With 11 participants, eight are listed and "+3 more" follows. With exactly eight, nothing is
    // added.
    if (participants.size() > summaryLimit)
        entries.append(QStringLiteral("+%1 more").arg(participants.size() - summaryLimit));
    return entries.join(QStringLiteral(", "));
}

std::optional<QString> inviteNotesPreview(const std::optional<QString>& notes)
{
    if (!notes)
        return std::nullopt;
    const QString text = WhiteSpace::trimmedWhitespaceAndNewlines(*notes);
    if (text.isEmpty())
        return std::nullopt;
    QString kept;
    kept.reserve(text.size());
    // Tracks whether a line was kept, which an empty kept cannot tell: a blank line may have been
    // kept first.
    bool first = true;
    qsizetype start = 0;
    // Captures by reference, so it reads the current start. The loop must call it before moving
    // start to the next line.
    const auto keep = [&](qsizetype end) {
        const QStringView line = QStringView(text).mid(start, end - start);
        if (holdsLink(line))
            return;
        if (!first)
            kept += u'\n';
        first = false;
        kept += line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!WhiteSpace::isLineBreak(text[i].unicode()))
            continue;
        keep(i);
        // "\r\n" ends one line, not two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The last line has no break after it, so the loop never hands it over.
    keep(text.size());
    // Dropped link lines can leave blank ones at the edges. "Agenda", a blank line and a link line
    // first give "Agenda" plus a line break, which this second trim removes.
    const QString preview = WhiteSpace::trimmedWhitespaceAndNewlines(kept);
    if (preview.isEmpty())
        return std::nullopt;
    return preview;
}

} // namespace vantory::MeetingDetailText
