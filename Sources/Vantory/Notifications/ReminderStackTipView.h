#pragma once

#include "Vantory/Notifications/ReminderViewContext.h"

#include <QWidget>

#include <functional>

namespace vantory {

class ReminderCardButton;

// The one-line tip under an expanded stack of reminder cards: "Stack reminders after 20s?" with
// "Not Now" and "Turn On". 372 by 34.
class ReminderStackTipView : public QWidget {
    Q_OBJECT

public:
    ReminderStackTipView(std::function<void()> onAccept, std::function<void()> onDecline, ReminderViewContext context,
                         QWidget* parent = nullptr);

    static constexpr int tipWidth = 372;
    static constexpr int tipHeight = 34;
    static constexpr qreal cornerRadius = 10;

    QString text() const;
    ReminderCardButton* acceptButton() const { return accept_; }
    ReminderCardButton* declineButton() const { return decline_; }

    QSize sizeHint() const override { return QSize(tipWidth, tipHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyColors();
    void layoutButtons();

    ReminderViewContext context_;
    ReminderCardButton* decline_;
    ReminderCardButton* accept_;
};

} // namespace vantory
