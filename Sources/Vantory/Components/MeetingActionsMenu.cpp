/*
 * Builds the context menu of a meeting by binding each command to copies of the meeting and its
 * handler. makeMenu leaves showing and deleting the menu to its caller; show does both.
 */
#include "Vantory/Components/MeetingActionsMenu.h"

#include "Vantory/Components/MeetingActions.h"

#include <QAction>
#include <QMenu>

namespace vantory::MeetingActionsMenu {

namespace {

// The action runs with the meeting as it was when the menu was made.
void addCommand(QMenu* menu, const QString& title, std::function<void()> handler)
{
    QAction* action = menu->addAction(title);
    // With the menu as context object, the connection and the captured copies go away with it.
    QObject::connect(action, &QAction::triggered, menu, [handler = std::move(handler)] { handler(); });
}

} // namespace

QMenu* makeMenu(const Meeting& meeting, const Actions& actions, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (meeting.url()) {
        // The handler is copied, so `actions` need not outlive this call. An empty handler leaves
        // the command in place but without effect.
        addCommand(menu, QStringLiteral("Join Meeting"), [meeting, join = actions.onJoin] {
            if (join)
                join(meeting);
        });
        addCommand(menu, QStringLiteral("Copy Meeting Link"), [meeting] { MeetingActions::copyLink(meeting); });
        menu->addSeparator();
    }
    addCommand(menu, QStringLiteral("Show Details"), [meeting, show = actions.onShowDetail] {
        if (show)
            show(meeting);
    });
    if (MeetingActions::canOpenInCalendar(meeting, actions.calendarOpener)) {
        // Only the pointer is copied here: the opener must outlive the menu.
        addCommand(menu, QStringLiteral("Open in Calendar"),
                   [meeting, opener = actions.calendarOpener] { MeetingActions::openInCalendar(meeting, opener); });
    }
    menu->addSeparator();
    addCommand(menu, QStringLiteral("Hide Meeting"), [meeting, dismiss = actions.onDismiss] {
        if (dismiss)
            dismiss(meeting);
    });
    return menu;
}

QMenu* show(const Meeting& meeting, const Actions& actions, QPoint globalPosition)
{
    QMenu* menu = makeMenu(meeting, actions);
    // popup returns at once, so the menu has to delete itself; the returned pointer is good only
    // until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
    return menu;
}

} // namespace vantory::MeetingActionsMenu
