#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"
#include "SettingsCore/Record/CalendarLink.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"
#include "Vantory/Settings/CalendarLinkSheetPhase.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vantory {

// The state behind one showing of the calendar-link sheet: adding a link (paste, check, store the
// address under a fresh id) or editing one (name, colour, owner e-mail, a replacement address under
// another fresh id, and re-storing an address the background cannot read).
//
// GUI thread only. Keyring calls run on worker threads and feed-store calls on the store's own
// executor; after every suspension the model looks again whether the sheet is still there (or the
// model itself), so work that outlives the sheet never changes what the user sees or calls back,
// yet always ends its keyring-write registration. The feed store must outlive the model's work.
class CalendarLinkSheetModel final : public QObject {
    Q_OBJECT

public:
    using Phase = CalendarLinkSheetPhase;

    enum class ConfirmError {
        // A confirmation needed a checked address and found none.
        notChecked,
    };
    using ConfirmFailure = std::variant<ConfirmError, CalendarLinkSecretError>;
    // What `confirm` gives: a link to save, a failure, or neither (cancelled, closed, or the address
    // changed meanwhile).
    struct ConfirmResult {
        std::optional<CalendarLink> link;
        std::optional<ConfirmFailure> failure;
    };

    // Applies the link (and, given a replaced id, the replacement) to the settings and saves them;
    // the reason in the user's words when that failed.
    using ConfirmCallback = std::function<std::optional<QString>(const CalendarLink& link, const QString& colorHex,
                                                                 const std::optional<Uuid>& replacedLinkID)>;
    // Puts a re-stored link in the place of the replaced one in the settings; a reason on failure.
    using ReStoreCallback = std::function<std::optional<QString>(const Uuid& replacedLinkID, const CalendarLink& link)>;
    using AccessRestoredCallback = std::function<void(const Uuid& linkID)>;

    // Adding a link: a fresh id; `urlText` may come from the clipboard.
    CalendarLinkSheetModel(CalendarLinkSheetFeedStore& store, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                           QString colorHex, QString urlText, QObject* parent = nullptr);
    // Editing a saved link, whose colour in effect is `colorHex`.
    CalendarLinkSheetModel(const CalendarLink& editing, QString colorHex, CalendarLinkSheetFeedStore& store,
                           std::shared_ptr<CalendarLinkSecretStoring> secrets, QObject* parent = nullptr);
    ~CalendarLinkSheetModel() override;

    // What the sheet edits. A different address text drops the check result.
    const QString& urlText() const { return urlText_; }
    void setUrlText(const QString& text);
    const QString& name() const { return name_; }
    void setName(const QString& name);
    const QString& colorHex() const { return colorHex_; }
    void setColorHex(const QString& hex);
    const QString& ownerEmail() const { return ownerEmail_; }
    void setOwnerEmail(const QString& email);
    // Set by the sheet right after the user chose a colour: checks no longer propose one.
    bool colorChosenByUser() const { return colorChosenByUser_; }
    void setColorChosenByUser(bool chosen) { colorChosenByUser_ = chosen; }
    // Set by the sheet when it goes away.
    bool isClosed() const { return isClosed_; }
    void setClosed(bool closed) { isClosed_ = closed; }
    // Set by the window on an editing model.
    void setOnAccessRestored(AccessRestoredCallback callback) { onAccessRestored_ = std::move(callback); }
    void setOnReStore(ReStoreCallback callback) { onReStore_ = std::move(callback); }

    const Phase& phase() const { return phase_; }
    const std::optional<QString>& confirmError() const { return confirmError_; }
    const std::optional<QString>& currentLinkDescription() const { return currentLinkDescription_; }
    bool currentLinkLoaded() const { return currentLinkLoaded_; }
    bool currentLinkNeedsAccess() const { return currentLinkNeedsAccess_; }
    bool currentLinkUnavailable() const { return currentLinkUnavailable_; }
    bool currentLinkBusy() const { return currentLinkBusy_; }
    bool backgroundCheckBusy() const { return backgroundCheckBusy_; }
    const std::optional<QString>& reStoreFailure() const { return reStoreFailure_; }
    bool isBusy() const { return isBusy_; }

    const Uuid& linkID() const { return linkID_; }
    const std::optional<CalendarLink>& existingLink() const { return existingLink_; }
    const std::optional<Uuid>& replacedLinkID() const { return replacedLinkID_; }
    const std::optional<Uuid>& replacementID() const { return replacementID_; }
    const std::optional<Uuid>& storedLinkID() const { return storedLinkID_; }
    const std::optional<Url>& checkedURL() const { return checkedURL_; }
    const QString& defaultColorHex() const { return defaultColorHex_; }
    const std::optional<QString>& previewName() const { return previewName_; }
    quint64 checkGeneration() const { return checkGeneration_; }
    bool currentLinkLoading() const { return currentLinkLoading_; }
    bool replacementSaved() const { return replacementSaved_; }
    bool isCancelled() const { return isCancelled_; }
    const std::optional<Uuid>& heldWriteID() const { return heldWriteID_; }

    bool isAdding() const { return !existingLink_; }
    // A checked address on Google Calendar, whose feeds can take hours to change.
    bool showsGoogleWarning() const;
    // A checked address; when editing, also an empty address field (only name, colour or e-mail change).
    bool canConfirm() const;
    // What the sheet shows for the edited link's stored address; empty while it is being read.
    QString currentLinkLabel() const;
    // The log line for a quit that closes the sheet while its Add or Save waits for the keyring:
    // which link was not added, or whose changes were not saved, and why. The link is named as the
    // sheet shows it, never by its address nor any part of it (feed addresses carry tokens). Nothing
    // when no Add or Save is under way: a sheet filled in but not submitted, a cancel, a re-store.
    std::optional<QString> unfinishedSaveAtQuit() const;

    // Checks the address as typed; only the newest check of the text still in the field applies.
    QCoro::Task<> check();
    // Stores a checked address in the keyring (registered with the clean-up until `confirmAndSave`
    // ends) and gives the link to save.
    QCoro::Task<ConfirmResult> confirm();
    // Confirms and hands the link to `onConfirm`; true when the settings took it. False at once while
    // busy, cancelled or closed.
    QCoro::Task<bool> confirmAndSave(ConfirmCallback onConfirm);
    // Deletes the address this sheet stored unless `saved` (the settings' links) holds it; never the
    // edited link's own.
    QCoro::Task<> discardUnsavedLink(QSet<Uuid> saved);
    // Cancels the sheet: deletes an unsaved address, then calls `then` (the dismissal). Nothing
    // while busy or once cancelled.
    std::optional<QCoro::Task<>> cancel(QSet<Uuid> saved, std::function<void()> then);
    // Reads the edited link's stored address once (the keyring may ask the user), then tests whether
    // the background can read it without asking, re-storing it when it cannot.
    QCoro::Task<> loadCurrentLink();
    // The edited link's area went away: a running `loadCurrentLink` stops at its next step.
    void stopLoadingCurrentLink();

    // The short reason of a failed re-store write: "the keyring is busy", "error " and the status.
    static std::optional<QString> reStoreWriteFailure(const CalendarLinkSecretError& error);
    static QString reStoreFailureMessage(const std::optional<QString>& detail);
    static QString confirmFailureText(const ConfirmFailure& failure);

Q_SIGNALS:
    // After any value the sheet shows has changed.
    void changed();

private:
    CalendarLinkSheetModel(CalendarLinkSheetFeedStore& store, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                           std::optional<CalendarLink> existing, QString colorHex, QString urlText, QObject* parent);

    // Whether work of this model should stop changing what the user sees: the model is gone, the
    // sheet closed, a replacement took the edited link's place, or the load `token` was stopped.
    static bool isGone(const QPointer<CalendarLinkSheetModel>& self, std::optional<quint64> token = std::nullopt);
    bool cancelTest() const { return isCancelled_ || isClosed_; }
    void endWrite();
    void setPhase(Phase phase);
    QCoro::Task<> finishCancel(QSet<Uuid> saved, std::function<void()> then);
    QCoro::Task<> reStore(Url address, Uuid replacing, quint64 token);
    // The link's name for a log line; nothing when it is empty or comes from the address.
    std::optional<QString> nameForLog() const;

    CalendarLinkSheetFeedStore& store_;
    std::shared_ptr<CalendarLinkSecretStoring> secrets_;

    QString urlText_;
    QString name_;
    QString colorHex_;
    QString ownerEmail_;
    Phase phase_;
    std::optional<QString> confirmError_;
    std::optional<QString> currentLinkDescription_;
    bool currentLinkLoaded_ = false;
    bool currentLinkNeedsAccess_ = false;
    bool currentLinkUnavailable_ = false;
    bool currentLinkBusy_ = false;
    bool backgroundCheckBusy_ = false;
    std::optional<QString> reStoreFailure_;
    bool isBusy_ = false;
    // `confirmAndSave` waits for the keyring: to store the address, to take an earlier one back, or
    // for a deletion of the same item to end. The settings' save that follows never waits.
    bool saveWaitsForKeyring_ = false;

    Uuid linkID_;
    std::optional<CalendarLink> existingLink_;
    std::optional<Uuid> replacedLinkID_;
    std::optional<Uuid> replacementID_;
    std::optional<Uuid> storedLinkID_;
    std::optional<Url> checkedURL_;
    QString defaultColorHex_;
    std::optional<QString> previewName_;
    bool colorChosenByUser_ = false;
    quint64 checkGeneration_ = 0;
    bool currentLinkLoading_ = false;
    quint64 loadGeneration_ = 0;
    bool isClosed_ = false;
    bool replacementSaved_ = false;
    bool isCancelled_ = false;
    std::optional<Uuid> heldWriteID_;
    // The keyring write of `heldWriteID_` is under way; its coroutine ends the registration.
    bool writeInFlight_ = false;
    AccessRestoredCallback onAccessRestored_;
    ReStoreCallback onReStore_;
};

} // namespace vantory
