#pragma once

#include "LauncherCore/Reminders/ReminderStackModel.h"
#include "SharedCore/Uuid.h"
#include "Vantory/Notifications/ReminderViewContext.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vantory {

class NotificationCardView;
class ReminderStackState;
class ReminderStackTipView;

// The content of the reminder panel: the cards of the stack one under another, or folded into the
// front card with up to two more peeking out below it, and under an expanded stack the tip that
// offers folding. Follows the stack state, animating every change (cards slide in from and out to
// the right; folding and reordering move them with a spring), and reports what the user does.
// Paints the cards' shadows; the cards paint themselves. Fills the panel: 16 of padding around
// content 372 wide.
class ReminderStackView : public QWidget {
    Q_OBJECT

public:
    using Card = ReminderStackModel::Card;

    struct Actions {
        std::function<void(const Card&)> onPrimary;
        std::function<void(const Card&)> onOpenDetail;
        std::function<void(const Card&, qint64 minutes)> onSnooze;
        std::function<void(const Card&)> onClose;
        std::function<void()> onCloseAll;
        std::function<void()> onExpand;
        // The pointer entered (true) or left (false) the whole panel.
        std::function<void(bool)> onHover;
        std::function<void()> onAcceptStackTip;
        std::function<void()> onDeclineStackTip;
    };

    // Where a card sits relative to its place in an expanded stack's first slot.
    struct Pose {
        qreal x = 0;
        qreal y = 0;
        qreal scale = 1;
        qreal opacity = 1;
        friend bool operator==(const Pose&, const Pose&) = default;
    };

    static constexpr int padding = 16;
    // Card height and gap: the step between two cards of an expanded stack.
    static constexpr qreal expandedStep = 84;
    static constexpr qreal foldedStep = 7;
    static constexpr qreal foldedScaleStep = 0.04;

    ReminderStackView(ReminderStackState& model, Actions actions, ReminderViewContext context,
                      bool showsCloseWithoutHover = false, QWidget* parent = nullptr);
    ~ReminderStackView() override;

    // The pose of card `index` of `count` when the stack is folded or not.
    static Pose targetPose(qsizetype index, qsizetype count, bool folded);

    // The card views of the stack, in stack order (leaving ones excluded).
    QList<NotificationCardView*> cardViews() const;
    NotificationCardView* cardView(const Uuid& id) const;
    // The pose a card is drawn in now.
    Pose currentPose(const Uuid& id) const;
    ReminderStackTipView* tipView() const { return tip_; }
    // Whether the tip is (or is fading to being) shown.
    bool showsTip() const { return tipShown_; }
    // Ends every running animation at its end state.
    void finishAnimations();
    // The pixels the cards and the tip draw on now (shadows aside), in the view's coordinates.
    QRegion drawnRegion() const;

Q_SIGNALS:
    // Cards or the tip moved, came, went or changed their shape.
    void drawnRegionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Entry {
        NotificationCardView* view = nullptr;
        Pose from;
        Pose to;
        Pose current;
        bool leaving = false;
    };

    void sync();
    void startSpring();
    void advanceSpring(qreal seconds);
    void finishSpring();
    void place(Entry& entry);
    void syncTip();
    void setTipOpacity(qreal opacity);
    QRectF cardRect(const Pose& pose) const;

    ReminderStackState& model_;
    Actions actions_;
    ReminderViewContext context_;
    bool showsCloseWithoutHover_;
    // By card id; `order_` lists the cards of the stack front first, then the leaving ones.
    QHash<Uuid, Entry> entries_;
    QList<Uuid> order_;
    ReminderStackTipView* tip_;
    bool tipShown_ = false;
    qreal tipOpacity_ = 0;
    QPointer<QVariantAnimation> spring_;
    QPointer<QVariantAnimation> tipFade_;
};

} // namespace vantory
