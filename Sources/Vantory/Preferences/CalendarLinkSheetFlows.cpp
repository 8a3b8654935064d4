/*
 * Carries the outcome of a calendar-link sheet into the window's controller and builds the models
 * the sheets work on. A confirmation runs the matching `CalendarLinkSaving` function with the
 * controller's `saveRecord` as its save step and returns at once when that gives an error. After a
 * success the order is fixed: `settingsSaved` first, then the sheet request is cleared, then a
 * refresh is asked for where the address is new. A re-store leaves out the last two steps, because
 * its sheet stays open.
 */
#include "Vantory/Preferences/CalendarLinkSheetFlows.h"

#include "Vantory/Preferences/CalendarLinkSaving.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace vantory {

namespace {

QString applicationClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace

// An empty function is replaced by the application's clipboard here, so `makeAddModel` can call
// `clipboardText_` without a check.
CalendarLinkSheetFlows::CalendarLinkSheetFlows(PreferencesController& controller, CalendarLinkSheetFeedStore& store,
                                               ClipboardText clipboardText)
    : controller_(controller),
      store_(store),
      clipboardText_(clipboardText ? std::move(clipboardText) : ClipboardText(&applicationClipboardText))
{
}

// Reads the settings store and not the draft, so a link that is only in the draft does not count
// as saved.
QSet<Uuid> CalendarLinkSheetFlows::savedLinkIDs() const
{
    QSet<Uuid> ids;
    for (const CalendarLink& link : controller_.services().settingsStore->settings().calendars.calendarLinks)
        ids.insert(link.id);
    return ids;
}

// Colour and address are worked out once, when the model is made; later changes to the draft or
// the clipboard do not reach it.
CalendarLinkSheetModel* CalendarLinkSheetFlows::makeAddModel(QObject* parent) const
{
    return new CalendarLinkSheetModel(store_, controller_.services().calendarLinkSecrets,
                                      CalendarLinkSaving::newLinkColor(controller_.draft()),
                                      CalendarLinkSaving::newLinkAddress(clipboardText_()), parent);
}

std::optional<QString> CalendarLinkSheetFlows::confirmAdd(const CalendarLink& link, const QString& colorHex)
{
    const std::optional<QString> error =
        CalendarLinkSaving::saveAddedLink(link, colorHex, controller_.sync(), [this](const VantorySettings& record) {
            return controller_.saveRecord(record);
        });
    if (error)
        return error;
    // Reached only with the link saved: the window takes over the new record before the request
    // ends and before the link's refresh is asked for.
    settingsSaved();
    controller_.setAddingCalendarLink(false);
    controller_.refreshThenShowStatus(link.id);
    return std::nullopt;
}

void CalendarLinkSheetFlows::cancelAdd()
{
    controller_.setAddingCalendarLink(false);
}

CalendarLinkSheetModel* CalendarLinkSheetFlows::makeEditModel(const CalendarLink& link, QObject* parent)
{
    auto* model = new CalendarLinkSheetModel(link, CalendarLinkSaving::editColor(controller_.draft(), link.id), store_,
                                             controller_.services().calendarLinkSecrets, parent);
    // The callback holds a guarded pointer and not the flows, so an access check that ends after
    // the controller is destroyed does nothing.
    const QPointer<PreferencesController> controller(&controller_);
    model->setOnAccessRestored([controller](const Uuid& id) {
        if (controller)
            controller->refreshThenShowStatus(id);
    });
    // This callback goes through the flows themselves, so they must still exist whenever the model
    // calls it.
    model->setOnReStore(
        [this](const Uuid& replacedID, const CalendarLink& newLink) { return reStore(replacedID, newLink); });
    return model;
}

std::optional<QString> CalendarLinkSheetFlows::confirmEdit(const CalendarLink& link, const QString& colorHex,
                                                           const std::optional<Uuid>& replacedID)
{
    const CalendarLinkSaving::SaveAction save = [this](const VantorySettings& record) {
        return controller_.saveRecord(record);
    };
    // Without a replaced id the link keeps its own id, and its entry is overwritten in place.
    if (!replacedID) {
        const std::optional<QString> error =
            CalendarLinkSaving::saveEditedLink(link, colorHex, controller_.sync(), save);
        if (error)
            return error;
        // The address is the same: nothing to refresh.
        settingsSaved();
        controller_.setEditingCalendarLink(std::nullopt);
        return std::nullopt;
    }
    const std::optional<QString> error =
        CalendarLinkSaving::saveReplacedLink(*replacedID, link, colorHex, controller_.sync(), save);
    // The request is still set at this point, so the sheet stays up to show the text.
    if (error)
        return error;
    settingsSaved();
    controller_.setEditingCalendarLink(std::nullopt);
    // A switched-off link is not fetched.
    if (controller_.sync().draft().calendars.isCalendarLinkEnabled(link.calendarID()))
        controller_.refreshThenShowStatus(link.id);
    return std::nullopt;
}

std::optional<QString> CalendarLinkSheetFlows::reStore(const Uuid& replacedID, const CalendarLink& link)
{
    const std::optional<QString> error = CalendarLinkSaving::saveReStoredLink(
        replacedID, link, controller_.sync(),
        [this](const VantorySettings& record) { return controller_.saveRecord(record); });
    if (error)
        return error;
    // The sheet stays open; the model goes on with the new id and refreshes through onAccessRestored.
    settingsSaved();
    return std::nullopt;
}

void CalendarLinkSheetFlows::cancelEdit()
{
    controller_.setEditingCalendarLink(std::nullopt);
}

// To be called only after a successful save. The saving functions changed the sync record
// directly, so the controller has to be told to adopt it; the application's callback is optional
// and runs first.
void CalendarLinkSheetFlows::settingsSaved()
{
    if (controller_.services().onSettingsChanged)
        controller_.services().onSettingsChanged();
    controller_.adoptSyncedDraft();
}

} // namespace vantory
