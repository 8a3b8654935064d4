#pragma once

#include "LauncherCore/Panel/MeetingListPresentation.h"
#include "SettingsCore/Preferences/PreferencesNavigator.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/MenuBar/AppWindow.h"
#include "Vantory/MenuBar/MeetingListActions.h"
#include "Vantory/MenuBar/MeetingListWindow.h"
#include "Vantory/Shell/VantoryPanel.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

namespace vantory {

class MeetingListPopover;

// The windows that open from the status item: the meeting list in the popover or detached into a
// window of its own (with the presentation state that says which), the test window of automated
// runs, and the settings and About windows, made once and reused. GUI thread only.
class StatusItemWindows : public QObject {
    Q_OBJECT

public:
    using Presentation = MeetingListPresentation<MeetingListWindow>;
    // The preferences window's content at `section`, the add-calendar-link sheet open when asked,
    // following the navigator's requests while it lives. The caller takes the widget.
    using SettingsContentFactory =
        std::function<QWidget*(PreferencesSection section, bool addCalendarLink, PreferencesNavigator& navigator)>;

    struct Config {
        // The meeting list's content; a plain placeholder when empty.
        MeetingListContentFactory meetingListContent;
        // What the list's controls do, asked for each list made.
        std::function<MeetingListActions()> listActions;
        // The full refresh, started whenever the list opens.
        std::function<void()> refresh;
        // Where the status item is; the popover opens below it.
        VantoryPanel::StatusAnchor statusAnchor;
        // The preferences window's content; a placeholder when empty.
        SettingsContentFactory settingsContent;
        // Empty: no update action.
        std::function<void()> checkForUpdates;
        // Opens the About window's web pages; empty: the desktop's default browser.
        AboutView::OpenURL openURL;
        // "VANTORY_UITEST" is "1": the toggle opens and closes the test window instead.
        bool uiTestMode = false;
    };

    static constexpr int settingsWidth = 760;
    static constexpr int settingsHeight = 560;
    static constexpr int settingsMinimumWidth = 680;
    static constexpr int settingsMinimumHeight = 460;
    static constexpr int aboutWidth = 520;
    static constexpr int aboutHeight = 500;

    explicit StatusItemWindows(Config config, QObject* parent = nullptr);
    ~StatusItemWindows() override;

    // The status item's click and the show-or-hide hot key: opens the popover, closes it, closes the
    // detached list when it is in front, or brings it forward.
    void togglePopover();
    // The status menu's "Open Vantory": brings the detached list or the test window forward, opens
    // the popover when nothing shows the list, and never closes it.
    void openMeetingList();
    void closePopover();
    // Who opens the detached list: the user (a later start, the hot key, a launch that found no
    // place in the panel), or the application by itself (the status item lost its place while the
    // user works in another window).
    enum class ListOpening { askedFor, byItself };
    // Shows the meeting list in its detached window (made anew and centred when there is none): the
    // way to the list, the settings and Quit while the status item has no place on screen. Asked
    // for, it is brought forward and takes the keyboard; opened by itself, it comes up without taking
    // it, so that what the user types still reaches their window, until a click in the list. A
    // minimized list opened by itself comes back where it stood.
    void showDetachedList(ListOpening opening);
    // Opens the meeting list in the test window, or closes it when shown.
    void toggleTestWindow();
    void showSettings(PreferencesSection section, bool addCalendarLink);
    void showAbout();

    const Presentation& listPresentation() const { return listPresentation_; }
    MeetingListPopover* popover() const { return popover_; }
    MeetingListWindow* testWindow() const { return uiTestWindow_; }
    AppWindow* settingsWindow() const { return settingsWindow_; }
    AppWindow* aboutWindow() const { return aboutWindow_; }
    PreferencesNavigator& preferencesNavigator() { return navigator_; }

    // What the meeting detail stands beside: the popover while it shows the list (so the detail
    // never opens under it), else the status item.
    std::optional<QRect> detailAnchor() const;

    // The popover's list goes into a new window at `topLeft` (the user dragged it away).
    void detachPopover(QPoint topLeft);

private:
    QWidget* makeMeetingListContent(bool isWindowed);
    // At `size`, or the list's default size when empty.
    MeetingListWindow* makeDetachedMeetingWindow(QSize size = {});
    QWidget* makeSettingsContent(PreferencesSection section, bool addCalendarLink);
    void windowWillClose(MeetingListWindow* window);

    Config config_;
    Presentation listPresentation_;
    MeetingListPopover* popover_ = nullptr;
    QPointer<MeetingListWindow> pendingDetachedWindow_;
    QPointer<MeetingListWindow> uiTestWindow_;
    QPointer<AppWindow> settingsWindow_;
    bool settingsViewIsStale_ = false;
    PreferencesNavigator navigator_;
    QPointer<AppWindow> aboutWindow_;
};

} // namespace vantory
