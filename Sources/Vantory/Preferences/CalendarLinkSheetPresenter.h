#pragma once

#include "Vantory/Preferences/CalendarLinkSheetFlows.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Settings/CalendarLinkSheet.h"

#include <QObject>
#include <QPointer>

namespace vantory {

class OnlineAccountsSettings;

// Shows the calendar-link sheets of a preferences window while its controller asks for them: the
// add sheet while `isAddingCalendarLink`, the edit sheet while `editingCalendarLink` holds a link.
// Each presentation gets a new model; a sheet that closes (saved, cancelled or dismissed) clears
// its request. GUI thread only.
class CalendarLinkSheetPresenter : public QObject {
    Q_OBJECT

public:
    // The flows, the accounts settings and `window` must outlive the presenter.
    CalendarLinkSheetPresenter(PreferencesController& controller, CalendarLinkSheetFlows& flows,
                               OnlineAccountsSettings& accounts, QWidget* window);
    ~CalendarLinkSheetPresenter() override;

    // Starts following the requests (when the window is first shown), showing what is asked now.
    void start();
    // The window closed: the sheets close with it and no later request opens one.
    void stop();

    CalendarLinkSheet* addSheet() const { return addSheet_; }
    CalendarLinkSheet* editSheet() const { return editSheet_; }

private:
    void showAddRequest();
    void showEditRequest();

    PreferencesController& controller_;
    CalendarLinkSheetFlows& flows_;
    OnlineAccountsSettings& accounts_;
    QWidget* window_;
    bool started_ = false;
    bool stopped_ = false;
    QPointer<CalendarLinkSheet> addSheet_;
    QPointer<CalendarLinkSheet> editSheet_;
    std::optional<CalendarLink> editedLink_;
};

} // namespace vantory
