/*
 * Holds the state the reminder views draw from and announces each real change. The setters share
 * one path: assign compares and stores, and changed is emitted only when the value differed. Both
 * settings copies start from the defaults, so they can be read before real settings arrive.
 */
#include "Vantory/Notifications/ReminderStackState.h"

#include "SettingsCore/Record/VantorySettings.h"

namespace vantory {

ReminderStackState::ReminderStackState(QObject* parent)
    : QObject(parent),
      notificationSettings_(VantorySettings::defaults().notifications),
      generalSettings_(VantorySettings::defaults().general)
{
    // Until the first card copies the real settings, a manual zone is the system's own.
    generalSettings_.manualTimeZoneIdentifier = QString::fromUtf8(currentSystemTimeZone().id());
}

// The count is tested separately because a single card also reports as not folded. Two expanded
// cards with a delay of 0 and an unanswered tip give true.
bool ReminderStackState::showsStackTip() const
{
    return cards_.size() >= 2 && !isFolded() && notificationSettings_.stackAfterSeconds == 0
           && !notificationSettings_.stackTipDismissed;
}

namespace {
// Stores before returning true, so slots connected to changed already read the new value. A slot
// that sets the same value again gets false, which ends the round.
template <typename T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void ReminderStackState::setCards(QList<Card> cards)
{
    if (assign(cards_, cards))
        Q_EMIT changed();
}

void ReminderStackState::setExpanded(bool expanded)
{
    if (assign(isExpanded_, expanded))
        Q_EMIT changed();
}

void ReminderStackState::setHovering(bool hovering)
{
    if (assign(isHovering_, hovering))
        Q_EMIT changed();
}

void ReminderStackState::setNotificationSettings(const NotificationSettings& settings)
{
    if (assign(notificationSettings_, settings))
        Q_EMIT changed();
}

void ReminderStackState::setGeneralSettings(const GeneralSettings& settings)
{
    if (assign(generalSettings_, settings))
        Q_EMIT changed();
}

} // namespace vantory
