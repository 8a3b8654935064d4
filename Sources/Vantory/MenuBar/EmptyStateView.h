#pragma once

#include "LauncherCore/Panel/MeetingListEmptyState.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantory {

// Fills the timeline when it has nothing to list, and says why: calendar access missing, every
// meeting hidden, or no meetings; with the buttons that lead on.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onSettings;
        std::function<void()> onRefresh;
        std::function<void()> onAddCalendarLink;
        std::function<void()> onRequestCalendarAccess;
    };

    EmptyStateView(const PanelStyle* style, Actions actions, QWidget* parent = nullptr);

    void setContent(const MeetingListEmptyState& state, const QString& message);
    const MeetingListEmptyState& state() const { return state_; }
    QString title() const;
    QString message() const;
    QList<QPushButton*> buttons() const { return buttons_; }
    // Colours follow the style again (after an appearance change).
    void applyStyle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Glyph;

    void fitMessage();

    const PanelStyle* style_;
    Actions actions_;
    MeetingListEmptyState state_ = MeetingListEmptyState::of(MeetingListEmptyState::Kind::noMeetings);
    Glyph* glyph_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QList<QPushButton*> buttons_;
};

} // namespace vantory
