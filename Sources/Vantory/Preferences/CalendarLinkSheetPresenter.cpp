/*
 * Keeps two sheets in step with two requests held by the controller. The link runs both ways: a
 * request that appears or ends opens or dismisses its sheet, and a sheet that finishes clears its
 * request. Since each side can set off the other, the sheet pointer is emptied before a sheet is
 * dismissed or a request cleared, so a nested call finds nothing left to do. `start` takes effect
 * once and `stop` is final.
 */
#include "Vantory/Preferences/CalendarLinkSheetPresenter.h"

#include "Vantory/Settings/CalendarLinkSheet.h"

namespace vantory {

CalendarLinkSheetPresenter::CalendarLinkSheetPresenter(PreferencesController& controller, CalendarLinkSheetFlows& flows,
                                                       OnlineAccountsSettings& accounts, QWidget* window)
    : QObject(window),
      controller_(controller),
      flows_(flows),
      accounts_(accounts),
      window_(window)
{
}

// `stop` returns early when it has already run, so closing the window first and destroying the
// presenter later is fine.
CalendarLinkSheetPresenter::~CalendarLinkSheetPresenter()
{
    stop();
}

void CalendarLinkSheetPresenter::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    // Cut before the sheets are dismissed, so that a request cleared by their closing does not
    // lead back into the show methods.
    disconnect(&controller_, nullptr, this, nullptr);
    // The sheets go with the window; their models' work no longer acts on them.
    for (CalendarLinkSheet* sheet :
         {std::exchange(addSheet_, nullptr).data(), std::exchange(editSheet_, nullptr).data()})
        if (sheet)
            sheet->dismiss();
}

void CalendarLinkSheetPresenter::start()
{
    // A second start would connect the signals twice, and after `stop` no start may bring the
    // sheets back.
    if (started_ || stopped_)
        return;
    started_ = true;
    connect(&controller_, &PreferencesController::addingCalendarLinkChanged, this,
            &CalendarLinkSheetPresenter::showAddRequest);
    connect(&controller_, &PreferencesController::editingCalendarLinkChanged, this,
            &CalendarLinkSheetPresenter::showEditRequest);
    // The signals report changes only; a request made before `start` would otherwise never be
    // shown.
    showAddRequest();
    showEditRequest();
}

void CalendarLinkSheetPresenter::showAddRequest()
{
    // The request is over. The pointer is emptied first, so `finished` no longer finds this sheet
    // as the current one.
    if (!controller_.isAddingCalendarLink()) {
        if (CalendarLinkSheet* shown = std::exchange(addSheet_, nullptr))
            shown->dismiss();
        return;
    }
    if (addSheet_)
        return;
    CalendarLinkSheetModel* model = flows_.makeAddModel();
    auto* sheet = new CalendarLinkSheet(
        model, [this] { return flows_.savedLinkIDs(); },
        [this](const CalendarLink& link, const QString& colorHex, const std::optional<Uuid>&) {
            return flows_.confirmAdd(link, colorHex);
        },
        [this] { flows_.cancelAdd(); }, false, accounts_, window_);
    // The dialog deletes itself once closed; the `QPointer` members then turn null by themselves.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    addSheet_ = sheet;
    // Closed any way at all: the request ends with it.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Forgotten before the request is cleared, because clearing it can call `showAddRequest`
        // again, which would dismiss a sheet it still found here.
        if (addSheet_ == sheet)
            addSheet_ = nullptr;
        controller_.setAddingCalendarLink(false);
    });
    sheet->open();
}

void CalendarLinkSheetPresenter::showEditRequest()
{
    const std::optional<CalendarLink> link = controller_.editingCalendarLink();
    // The request still names the link this sheet was opened with, so the sheet stays as it is,
    // with whatever was typed into it.
    if (editSheet_ && link == editedLink_)
        return;
    if (editSheet_) {
        // Another link, or none: this sheet's request is over.
        CalendarLinkSheet* shown = editSheet_;
        // Both are emptied before the dismissal, so the handler below returns at its first check.
        // When the request moves from link A to link B, the closing of A's sheet therefore leaves
        // the request for B alone.
        editSheet_ = nullptr;
        editedLink_.reset();
        shown->dismiss();
    }
    if (!link)
        return;
    editedLink_ = link;
    CalendarLinkSheetModel* model = flows_.makeEditModel(*link);
    auto* sheet = new CalendarLinkSheet(
        model, [this] { return flows_.savedLinkIDs(); },
        [this](const CalendarLink& confirmed, const QString& colorHex, const std::optional<Uuid>& replacedID) {
            return flows_.confirmEdit(confirmed, colorHex, replacedID);
        },
        [this] { flows_.cancelEdit(); }, false, accounts_, window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    editSheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (editSheet_ != sheet)
            return;
        editSheet_ = nullptr;
        const std::optional<CalendarLink> shown = std::exchange(editedLink_, std::nullopt);
        // The request is cleared only while it still names the link this sheet showed; one that
        // has moved on to another link is kept.
        if (controller_.editingCalendarLink() == shown)
            controller_.setEditingCalendarLink(std::nullopt);
    });
    sheet->open();
}

} // namespace vantory
