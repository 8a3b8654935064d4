#pragma once

#include "LauncherCore/Launching/CreateMeetingService.h"
#include "SettingsCore/Record/MeetingBookmark.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace vantory {

class SymbolButton;

// The top of the meeting list: "Vantory", the bookmarks menu (only with bookmarks) and the
// New meeting menu with the services ranked by use.
class MeetingListHeader : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const MeetingBookmark&)> onOpenBookmark;
        std::function<void(CreateMeetingService)> onCreateMeeting;
        // The services to offer, best first; asked each time the menu opens.
        std::function<QList<CreateMeetingService>()> rankedServices;
    };

    MeetingListHeader(const PanelStyle* style, Actions actions, QWidget* parent = nullptr);

    void setBookmarks(QList<MeetingBookmark> bookmarks);
    void applyStyle();

    SymbolButton* bookmarksButton() const { return bookmarksButton_; }
    QToolButton* newMeetingButton() const { return newMeetingButton_; }
    // The menus as they are when opened now.
    QMenu* bookmarksMenu() const;
    QMenu* newMeetingMenu() const;

    // A bookmark's menu text: its name, or its address when the name is empty; "&" shows as itself.
    static QString menuTitle(const MeetingBookmark& bookmark);

private:
    void fillBookmarksMenu();
    void fillNewMeetingMenu();

    const PanelStyle* style_;
    Actions actions_;
    QList<MeetingBookmark> bookmarks_;
    QLabel* title_ = nullptr;
    SymbolButton* bookmarksButton_ = nullptr;
    QToolButton* newMeetingButton_ = nullptr;
};

} // namespace vantory
