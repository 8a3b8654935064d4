#pragma once

#include "LauncherCore/Reminders/ReminderStackModel.h"
#include "SettingsCore/Record/GeneralSettings.h"
#include "SettingsCore/Record/NotificationSettings.h"

#include <QList>
#include <QObject>

namespace vantory {

// The reminder cards on screen, as the panel controller keeps them and the stack view draws them:
// the cards in display order, whether a stack of several is expanded or folded, whether the
// pointer is over it, and the copy of the settings the cards read. Each setter announces `changed`
// when the value differs. GUI thread only.
class ReminderStackState : public QObject {
    Q_OBJECT

public:
    using Card = ReminderStackModel::Card;

    explicit ReminderStackState(QObject* parent = nullptr);

    const QList<Card>& cards() const { return cards_; }
    bool isExpanded() const { return isExpanded_; }
    bool isHovering() const { return isHovering_; }
    const NotificationSettings& notificationSettings() const { return notificationSettings_; }
    const GeneralSettings& generalSettings() const { return generalSettings_; }

    // Two or more cards, not expanded. A single card is never folded.
    bool isFolded() const { return cards_.size() > 1 && !isExpanded_; }
    // The tip offering to fold: two or more cards, unfolded, folding off and the tip not answered.
    bool showsStackTip() const;

    void setCards(QList<Card> cards);
    void setExpanded(bool expanded);
    void setHovering(bool hovering);
    void setNotificationSettings(const NotificationSettings& settings);
    void setGeneralSettings(const GeneralSettings& settings);

Q_SIGNALS:
    void changed();

private:
    QList<Card> cards_;
    bool isExpanded_ = true;
    bool isHovering_ = false;
    NotificationSettings notificationSettings_;
    GeneralSettings generalSettings_;
};

} // namespace vantory
