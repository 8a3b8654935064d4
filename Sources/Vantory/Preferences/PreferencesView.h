#pragma once

#include "SettingsCore/Preferences/PreferencesSection.h"
#include "Vantory/Components/AboutView.h"
#include "Vantory/Preferences/CalendarLinkSheetFlows.h"
#include "Vantory/Preferences/PreferencesController.h"

#include <QList>
#include <QWidget>

#include <memory>

class QListWidget;
class QScrollArea;
class QStackedWidget;

namespace vantory {

class CalendarLinkSheetPresenter;
class OnlineAccountsSettings;
class PreferencesErrorCaption;

// The preferences window's content: a sidebar of the five sections on the left, the selected
// section's pane on the right, and the red caption of a failed save above it. It owns the window's
// `PreferencesController`. Each pane sits in a vertical scroll area of the view's own. The window
// appears when the view is first shown and disappears when its window closes or the view goes away
// (the unsaved draft is dropped then).
class PreferencesView : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 180;

    // What the window's views use of the desktop; empty members take the desktop's own.
    struct Desktop {
        // Opens the About content's web pages.
        AboutView::OpenURL openURL;
        // The online-accounts settings the calendar-link help opens.
        OnlineAccountsSettings* onlineAccounts = nullptr;
        // The clipboard's text, read for each new add sheet.
        CalendarLinkSheetFlows::ClipboardText clipboardText;
    };

    PreferencesView(PreferencesController::Services services, PreferencesSection section, bool addCalendarLink,
                    QWidget* parent = nullptr);
    PreferencesView(PreferencesController::Services services, PreferencesSection section, bool addCalendarLink,
                    Desktop desktop, QWidget* parent = nullptr);
    ~PreferencesView() override;

    PreferencesController& controller() const { return *controller_; }

    // The parts, for tests.
    QListWidget* sidebar() const { return sidebar_; }
    QStackedWidget* stack() const { return stack_; }
    PreferencesErrorCaption* errorCaption() const { return caption_; }
    // Shows the calendar-link sheets; none without a feed store.
    CalendarLinkSheetPresenter* sheetPresenter() const { return sheetPresenter_; }
    // The pane of a section (inside its scroll area).
    QWidget* pane(PreferencesSection section) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePane(PreferencesSection section);
    // The sidebar's symbols in the palette's text colours (again after the palette changed: light
    // or dark).
    void updateSectionIcons();
    void showSelectedSection();
    void showSyncStatus();
    // The disappear hook: the sheets close, and with `closeWindows` every other window of the
    // view's; the unsaved draft is dropped.
    void windowClosed(bool closeWindows);
    void closeOwnWindows();

    PreferencesController* controller_ = nullptr;
    Desktop desktop_;
    CalendarLinkSheetFeedStore* sheetStore_ = nullptr;
    std::unique_ptr<CalendarLinkSheetFeedStore> ownSheetStore_;
    std::unique_ptr<CalendarLinkSheetFlows> sheetFlows_;
    CalendarLinkSheetPresenter* sheetPresenter_ = nullptr;
    QListWidget* sidebar_ = nullptr;
    PreferencesErrorCaption* caption_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    // By sidebar row.
    QList<QWidget*> panes_;
    QWidget* watchedWindow_ = nullptr;
    bool appeared_ = false;
};

} // namespace vantory
