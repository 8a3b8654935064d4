/*
 * Holds the id of the meeting on show as an optional, so a hidden presentation matches no id in
 * closesOnDismissal.
 */
#include "LauncherCore/Panel/MeetingDetailPresentation.h"

namespace vantory {

MeetingDetailPresentation MeetingDetailPresentation::showing(QString meetingID)
{
    MeetingDetailPresentation presentation;
    presentation.meetingID_ = std::move(meetingID);
    return presentation;
}

bool MeetingDetailPresentation::closesOnDismissal(const QString& meetingID) const
{
    return meetingID_ && *meetingID_ == meetingID;
}

} // namespace vantory
