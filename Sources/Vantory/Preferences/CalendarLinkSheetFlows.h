#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"
#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/Uuid.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Settings/CalendarLinkSheetModel.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vantory {

// The preferences window's side of the calendar-link sheets: the model of each presentation, and
// what a confirmation, a re-store or a cancel does to the window's settings and sheet requests.
// A saved link closes its sheet, tells the application the settings changed and has the link
// refreshed (unless only its name or colour changed, or it is switched off); a failure leaves the
// settings and the sheet as they were and hands the sheet its text. GUI thread only; the
// controller and the feed store must outlive the flows.
class CalendarLinkSheetFlows {
public:
    // The clipboard's plain text; empty: the application's clipboard.
    using ClipboardText = std::function<QString()>;

    CalendarLinkSheetFlows(PreferencesController& controller, CalendarLinkSheetFeedStore& store,
                           ClipboardText clipboardText = {});

    // The ids of the links of the store's record now.
    QSet<Uuid> savedLinkIDs() const;

    // A new model for the add sheet: a colour no link uses, the clipboard's feed address.
    CalendarLinkSheetModel* makeAddModel(QObject* parent = nullptr) const;
    // The add sheet's confirmation; the replaced id is never given for an added link.
    std::optional<QString> confirmAdd(const CalendarLink& link, const QString& colorHex);
    void cancelAdd();

    // A new model for editing the link, its re-store and access callbacks set.
    CalendarLinkSheetModel* makeEditModel(const CalendarLink& link, QObject* parent = nullptr);
    // The edit sheet's confirmation: without a replaced id the link's name, e-mail or colour changed;
    // with one, a new address takes the replaced link's place.
    std::optional<QString> confirmEdit(const CalendarLink& link, const QString& colorHex,
                                       const std::optional<Uuid>& replacedID);
    // The edited link's address, re-stored under the new link's id; the sheet stays open.
    std::optional<QString> reStore(const Uuid& replacedID, const CalendarLink& link);
    void cancelEdit();

private:
    // Tells the window that the sync record changed by code after a saved link.
    void settingsSaved();

    PreferencesController& controller_;
    CalendarLinkSheetFeedStore& store_;
    ClipboardText clipboardText_;
};

} // namespace vantory
