/*
 * Holds the state behind adding or editing one calendar link: address text, name, colour, owner
 * e-mail and check phase, with `changed()` telling the view to redraw. An address goes from
 * `check()`, which fetches a preview, to `confirmAndSave()`, which writes it to the keyring
 * through `confirm()` and then hands the link to the caller's callback. `cancel()` takes back an
 * address that was stored but not saved. When editing, `loadCurrentLink()` reads the stored
 * address and may move it to a new id through `reStore()`. Slow steps are coroutines that can
 * outlive the model, so they hold a `QPointer` and test it after each wait before touching
 * members.
 */
#include "Vantory/Settings/CalendarLinkSheetModel.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkURL.h"
#include "LauncherCore/CalendarLinks/Feeds/KeyringWorkers.h"
#include "SharedCore/WhiteSpace.h"

#include <QCoro/QCoroFuture>

namespace vantory {

namespace {

// The host of a link's address as the user knows it; nothing without one.
std::optional<QString> hostOf(const Url& url)
{
    const QString host = url.host();
    // An empty host becomes nothing, so callers can chain `value_or` down to their own fallback
    // name.
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

} // namespace

CalendarLinkSheetModel::CalendarLinkSheetModel(CalendarLinkSheetFeedStore& store,
                                               std::shared_ptr<CalendarLinkSecretStoring> secrets, QString colorHex,
                                               QString urlText, QObject* parent)
    : CalendarLinkSheetModel(store, std::move(secrets), std::nullopt, std::move(colorHex), std::move(urlText), parent)
{
}

// The address field starts empty. While it stays blank, `confirm()` keeps the stored address and
// changes just the name and owner.
CalendarLinkSheetModel::CalendarLinkSheetModel(const CalendarLink& editing, QString colorHex,
                                               CalendarLinkSheetFeedStore& store,
                                               std::shared_ptr<CalendarLinkSecretStoring> secrets, QObject* parent)
    : CalendarLinkSheetModel(store, std::move(secrets), editing, std::move(colorHex), QString(), parent)
{
}

// Members initialise in the order the class declares them, not the order listed here. `linkID_`
// must be declared before `existingLink_`, and `colorHex_` before `defaultColorHex_`, because the
// later one of each pair moves from the parameter the earlier one reads.
CalendarLinkSheetModel::CalendarLinkSheetModel(CalendarLinkSheetFeedStore& store,
                                               std::shared_ptr<CalendarLinkSecretStoring> secrets,
                                               std::optional<CalendarLink> existing, QString colorHex, QString urlText,
                                               QObject* parent)
    : QObject(parent),
      store_(store),
      secrets_(std::move(secrets)),
      urlText_(std::move(urlText)),
      colorHex_(colorHex),
      linkID_(existing ? existing->id : Uuid::create()),
      existingLink_(std::move(existing)),
      defaultColorHex_(std::move(colorHex))
{
    if (existingLink_) {
        name_ = existingLink_->name;
        ownerEmail_ = existingLink_->ownerEmail.value_or(QString());
    }
}

CalendarLinkSheetModel::~CalendarLinkSheetModel()
{
    // A registration whose write still runs is ended by the write's own coroutine, which also
    // deletes the item again, as nothing will save it now.
    if (!writeInFlight_)
        endWrite();
}

void CalendarLinkSheetModel::setUrlText(const QString& text)
{
    // Setting the same text again must not throw away a finished check.
    if (text == urlText_)
        return;
    urlText_ = text;
    // A check under way runs on; its result no longer matches the text and is dropped.
    checkedURL_.reset();
    // A failure message or a preview belongs to the old text, so both go. When adding, this blocks
    // confirming until the new text is checked.
    if (!phase_.is(Phase::Kind::editing))
        phase_ = Phase::editing();
    Q_EMIT changed();
}

void CalendarLinkSheetModel::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    Q_EMIT changed();
}

void CalendarLinkSheetModel::setColorHex(const QString& hex)
{
    if (hex == colorHex_)
        return;
    colorHex_ = hex;
    Q_EMIT changed();
}

void CalendarLinkSheetModel::setOwnerEmail(const QString& email)
{
    if (email == ownerEmail_)
        return;
    ownerEmail_ = email;
    Q_EMIT changed();
}

bool CalendarLinkSheetModel::showsGoogleWarning() const
{
    return phase_.is(Phase::Kind::checked) && checkedURL_ && CalendarLinkURL::isGoogle(*checkedURL_);
}

bool CalendarLinkSheetModel::canConfirm() const
{
    // A checked address can be confirmed in both modes. Otherwise only an edit with a blank field
    // can: a field holding just spaces counts as blank and keeps the stored address, while an
    // unchecked replacement blocks the save.
    if (phase_.is(Phase::Kind::checked))
        return true;
    if (isAdding())
        return false;
    return WhiteSpace::trimmedWhitespaceAndNewlines(urlText_).isEmpty();
}

QString CalendarLinkSheetModel::currentLinkLabel() const
{
    // The order matters: a readable address wins, then the reasons it couldn't be read. "Missing"
    // comes last because a finished load with no other flag set means the keyring had no item.
    // Before the load ends the label is empty.
    if (currentLinkDescription_)
        return *currentLinkDescription_;
    if (currentLinkNeedsAccess_)
        return tr("Can't read the keyring");
    if (currentLinkUnavailable_)
        return tr("Keyring unavailable");
    if (currentLinkBusy_)
        return tr("Keyring busy; reopen to try again");
    if (currentLinkLoaded_)
        return tr("Missing");
    return {};
}

std::optional<QString> CalendarLinkSheetModel::unfinishedSaveAtQuit() const
{
    // The flag is set just while `confirmAndSave()` waits for `confirm()`, so a quit at any other
    // time reports nothing. Adding a link named Team would give: Calendar link "Team" not added:
    // the keyring did not answer before Vantory quit.
    if (!saveWaitsForKeyring_)
        return std::nullopt;
    const std::optional<QString> name = nameForLog();
    const QString which =
        name ? QLatin1Char('"') + *name + QLatin1Char('"') : QStringLiteral("named after its address");
    const QString what = isAdding() ? QStringLiteral("Calendar link %1 not added").arg(which)
                                    : QStringLiteral("Changes to calendar link %1 not saved").arg(which);
    return what + QStringLiteral(": the keyring did not answer before Vantory quit");
}

std::optional<QString> CalendarLinkSheetModel::nameForLog() const
{
    // As `confirm` names the link: the name typed, else the edited link's own.
    std::optional<QString> name = trimmedNonEmpty(QStringView(name_));
    if (!name && existingLink_)
        name = existingLink_->name;
    // A name that holds the host was proposed from the address, or pasted from it.
    const std::optional<QString> host = checkedURL_ ? hostOf(*checkedURL_) : std::nullopt;
    // The host is kept out of the log text, whatever its letter case. The caller then writes
    // "named after its address" instead.
    if (name && host && name->contains(*host, Qt::CaseInsensitive))
        return std::nullopt;
    return name;
}

QCoro::Task<> CalendarLinkSheetModel::check()
{
    if (isBusy_ || isCancelled_)
        co_return;
    // Raised before the address is even parsed, so a refused address also outdates an older check.
    // If Check runs twice on the same text, the texts match but the first run holds generation 1
    // against 2, and its result is dropped.
    const quint64 generation = ++checkGeneration_;
    // Untrimmed: a result applies only while the field holds exactly this text.
    const QString text = urlText_;
    const std::variant<Url, CalendarLinkURLError> normalized = CalendarLinkURL::normalize(text);
    if (const auto* refused = std::get_if<CalendarLinkURLError>(&normalized)) {
        if (*refused == CalendarLinkURLError::insecureHTTP)
            setPhase(Phase::failed(tr("This link starts with http://, which isn't secure. Use the https:// or "
                                      "webcal:// version of the link.")));
        else
            setPhase(
                Phase::failed(tr("This isn't a calendar link. Paste a link that starts with https:// or webcal://.")));
        co_return;
    }
    const Url url = std::get<Url>(normalized);
    setPhase(Phase::checking());

    QPointer<CalendarLinkSheetModel> self(this);
    auto checking = store_.check(url);
    const CalendarLinkResult<CalendarLinkPreview> result = co_await checking;
    // `self` has to be tested first, as the other two conditions read members of a model that may
    // have been destroyed during the wait.
    if (!self || urlText_ != text || checkGeneration_ != generation)
        co_return;
    if (const std::optional<CalendarLinkFetchError> error = result.error()) {
        setPhase(Phase::failed(error->message(CalendarLinkURL::displayHost(url))));
        co_return;
    }
    const CalendarLinkPreview& preview = result.value();
    checkedURL_ = url;
    // Assigned directly rather than through `setPhase()`, so the view hears one `changed()` after
    // the phase, name and colour all agree.
    phase_ = Phase::checked(preview);
    if (isAdding()) {
        // A name the user typed stays; one this model proposed follows the newest feed.
        if (WhiteSpace::trimmedWhitespaceAndNewlines(name_).isEmpty() || (previewName_ && name_ == *previewName_)) {
            // Falls back from the feed's own name to the host, then to a generic word, so the
            // proposal isn't left empty.
            const QString proposed = trimmedNonEmpty(preview.name).value_or(hostOf(url).value_or(tr("Calendar")));
            name_ = proposed;
            previewName_ = proposed;
        }
        if (!colorChosenByUser_)
            colorHex_ = preview.colorHex.value_or(defaultColorHex_);
    }
    Q_EMIT changed();
}

// Stores the address if there is a new one and builds the link, but doesn't touch the settings. A
// result with neither link nor failure means the attempt was cancelled or the text changed
// meanwhile. After a successful write the registration with the clean-up is still held, and the
// caller must release it with `endWrite()` once the link is saved.
QCoro::Task<CalendarLinkSheetModel::ConfirmResult> CalendarLinkSheetModel::confirm()
{
    QPointer<CalendarLinkSheetModel> self(this);
    const QString rawText = urlText_;
    const bool replacing = !WhiteSpace::trimmedWhitespaceAndNewlines(rawText).isEmpty();

    if (!isAdding() && !replacing && replacedLinkID_) {
        // An earlier replacement address never reached the settings; the link keeps its own.
        replacedLinkID_.reset();
        // Forgotten together with the stored address, so a later replacement starts with a fresh
        // id.
        replacementID_.reset();
        auto discarding = discardUnsavedLink({});
        co_await discarding;
        if (!self || cancelTest())
            co_return ConfirmResult{};
    }

    // A new link is stored under its own `linkID_`, so a retry writes to the same item. An edit
    // without a new address keeps this id too.
    Uuid id = linkID_;
    if (isAdding() || replacing) {
        if (!phase_.is(Phase::Kind::checked) || !checkedURL_)
            co_return ConfirmResult{std::nullopt, ConfirmError::notChecked};
        if (!isAdding()) {
            // A stored address of a saved link is never overwritten: a replacement gets an id of its
            // own, the same one on every attempt.
            if (!replacementID_)
                replacementID_ = Uuid::create();
            id = *replacementID_;
        }
        const Url url = *checkedURL_;
        // Copied into the coroutine, because the keyring work and the removal after it may run
        // when the model no longer exists.
        const std::shared_ptr<CalendarLinkSecretStoring> secrets = secrets_;

        // `heldWriteID_` has room for one id, so a registration left from an earlier attempt must
        // end before another is taken.
        endWrite();
        // Registered before the item exists. Otherwise the clean-up could see an address that no
        // saved link names yet and judge it as left over.
        auto registering = CalendarLinkCleanup::keychainWriteStarted(id);
        co_await registering;
        if (!self || cancelTest()) {
            // The id isn't in `heldWriteID_` yet, so neither `endWrite()` nor the destructor would
            // release it.
            CalendarLinkCleanup::keychainWriteEnded(id);
            co_return ConfirmResult{};
        }
        heldWriteID_ = id;
        // While this is set, the destructor leaves the registration alone and the coroutine ends
        // it after taking the address back.
        writeInFlight_ = true;
        auto writing = KeyringWorkers::run([secrets, url, id] { return secrets->setURL(url, id); });
        const std::optional<CalendarLinkSecretError> failure = co_await writing;
        if (!self) {
            // Nothing will save the link now: take the address back, then let the clean-up see it.
            if (!failure) {
                auto removing = KeyringWorkers::run([secrets, id] { (void)secrets->removeURL(id); });
                co_await removing;
            }
            CalendarLinkCleanup::keychainWriteEnded(id);
            co_return ConfirmResult{};
        }
        writeInFlight_ = false;
        if (failure) {
            endWrite();
            co_return ConfirmResult{std::nullopt, *failure};
        }
        // Recorded before the cancel and text tests below, since `discardUnsavedLink()` finds the
        // item to delete through this id.
        storedLinkID_ = id;
        // Set when editing, it tells the save callback which id the new link takes over from.
        replacedLinkID_ = isAdding() ? std::nullopt : std::optional<Uuid>(linkID_);
        if (cancelTest()) {
            // The empty set says no settings hold this id, so the address is deleted. The
            // registration ends after the deletion, not before.
            auto discarding = discardUnsavedLink({});
            co_await discarding;
            if (self)
                endWrite();
            co_return ConfirmResult{};
        }
        // The user typed during the write, so the stored address is no longer the one on screen
        // and must not be saved as if it were.
        if (urlText_ != rawText) {
            // The item stays recorded in `storedLinkID_` for the next attempt or a cancel.
            endWrite();
            co_return ConfirmResult{};
        }
    }

    CalendarLink link;
    link.id = id;
    const QString trimmedName = WhiteSpace::trimmedWhitespaceAndNewlines(name_);
    // The name falls back from the typed text to the edited link's name, then to the checked host,
    // then to a generic word.
    if (!trimmedName.isEmpty())
        link.name = trimmedName;
    else if (existingLink_)
        link.name = existingLink_->name;
    else
        link.name = (checkedURL_ ? hostOf(*checkedURL_) : std::nullopt).value_or(tr("Calendar"));
    link.ownerEmail = trimmedNonEmpty(QStringView(ownerEmail_));
    co_return ConfirmResult{link, std::nullopt};
}

// Runs one save at a time and returns true only if the callback accepted the link. A result with
// neither link nor failure leaves no error message and returns false.
QCoro::Task<bool> CalendarLinkSheetModel::confirmAndSave(ConfirmCallback onConfirm)
{
    if (isBusy_ || isCancelled_ || isClosed_)
        co_return false;
    isBusy_ = true;
    saveWaitsForKeyring_ = true;
    confirmError_.reset();
    Q_EMIT changed();

    QPointer<CalendarLinkSheetModel> self(this);
    auto confirming = confirm();
    const ConfirmResult result = co_await confirming;
    if (!self)
        co_return false;
    // Cleared before the callback runs, because from here on the keyring is no longer what the
    // save waits for.
    saveWaitsForKeyring_ = false;
    bool saved = false;
    if (result.failure) {
        confirmError_ = tr("Couldn't save the link to your keyring: ") + confirmFailureText(*result.failure);
    } else if (result.link) {
        const std::optional<QString> error = onConfirm(*result.link, colorHex_, replacedLinkID_);
        // The callback may close the sheet and destroy the model with it. The outcome then comes
        // from the local `error`, and the destructor has already released the registration.
        if (!self)
            co_return !error;
        if (error) {
            confirmError_ = *error;
        } else {
            // Makes `isGone()` true, so a load still running won't re-store or report on the
            // address that was just replaced.
            if (replacedLinkID_)
                replacementSaved_ = true;
            saved = true;
        }
    }
    // The settings hold the link now, or it failed: the clean-up may judge the id again.
    endWrite();
    isBusy_ = false;
    Q_EMIT changed();
    co_return saved;
}

QCoro::Task<> CalendarLinkSheetModel::discardUnsavedLink(QSet<Uuid> saved)
{
    // Nothing is deleted if nothing was stored, if the settings already name the id, or if it is
    // the edited link's own. The last test is limited to editing, because when adding the stored
    // id is `linkID_` itself.
    if (!storedLinkID_ || saved.contains(*storedLinkID_) || (!isAdding() && *storedLinkID_ == linkID_))
        co_return;
    const Uuid id = *storedLinkID_;
    const std::shared_ptr<CalendarLinkSecretStoring> secrets = secrets_;
    QPointer<CalendarLinkSheetModel> self(this);
    auto removing = KeyringWorkers::run([secrets, id] { return !secrets->removeURL(id).has_value(); });
    const bool removed = co_await removing;
    // A failed removal keeps the id, so a later call can try again. The id is compared once more
    // because another write may have recorded a different one during the wait.
    if (self && removed && storedLinkID_ == id)
        storedLinkID_.reset();
}

// Returns nothing, and doesn't call `then`, if the model is busy or already cancelled. The flags
// are set before the coroutine starts, so a second call or a save is refused from this moment.
std::optional<QCoro::Task<>> CalendarLinkSheetModel::cancel(QSet<Uuid> saved, std::function<void()> then)
{
    if (isBusy_ || isCancelled_)
        return std::nullopt;
    isCancelled_ = true;
    isBusy_ = true;
    Q_EMIT changed();
    return finishCancel(std::move(saved), std::move(then));
}

QCoro::Task<> CalendarLinkSheetModel::finishCancel(QSet<Uuid> saved, std::function<void()> then)
{
    QPointer<CalendarLinkSheetModel> self(this);
    auto discarding = discardUnsavedLink(std::move(saved));
    co_await discarding;
    if (!self)
        co_return;
    isBusy_ = false;
    Q_EMIT changed();
    // Runs last, as it may close the sheet that owns the model. If the model went away during the
    // removal, it isn't called at all.
    if (then)
        then();
}

QCoro::Task<> CalendarLinkSheetModel::loadCurrentLink()
{
    if (isAdding() || currentLinkLoaded_ || currentLinkLoading_)
        co_return;
    currentLinkLoading_ = true;
    // `stopLoadingCurrentLink()` raises the generation: a load that took token 3 sees 4 after its
    // next wait, counts as gone and stops.
    const quint64 token = loadGeneration_;
    const Uuid id = linkID_;
    const std::shared_ptr<CalendarLinkSecretStoring> secrets = secrets_;
    QPointer<CalendarLinkSheetModel> self(this);
    const auto finish = [&self] {
        if (self)
            self->currentLinkLoading_ = false;
    };

    // The one read that may ask the user.
    auto firstRead = KeyringWorkers::run([secrets, id] { return secrets->read(id, true); });
    const CalendarLinkSecretRead first = co_await firstRead;
    // Leaving here keeps `currentLinkLoaded_` false, so the load can be started again later.
    if (isGone(self, token)) {
        finish();
        co_return;
    }
    switch (first.kind) {
    case CalendarLinkSecretRead::Kind::found:
        currentLinkDescription_ = CalendarLinkURL::redacted(*first.url);
        break;
    case CalendarLinkSecretRead::Kind::absent:
        break;
    case CalendarLinkSecretRead::Kind::needsAccess:
        currentLinkNeedsAccess_ = true;
        break;
    case CalendarLinkSecretRead::Kind::unavailable:
        currentLinkUnavailable_ = true;
        break;
    case CalendarLinkSecretRead::Kind::deferred:
        currentLinkBusy_ = true;
        break;
    }
    currentLinkLoaded_ = true;
    Q_EMIT changed();
    // Without a readable address there is nothing to test for background use or to store again.
    if (!first.isFound()) {
        finish();
        co_return;
    }

    // Whether the background refresh can read the same item without asking: at most three reads
    // and two waits for a prompting keyring call to end.
    CalendarLinkSecretRead last = CalendarLinkSecretRead::deferred();
    int waits = 0;
    for (;;) {
        auto read = KeyringWorkers::run([secrets, id] { return secrets->read(id, false); });
        last = co_await read;
        if (isGone(self, token)) {
            finish();
            co_return;
        }
        // Two deferred reads each lead to a wait. A third finds `waits` at 2 and leaves the loop
        // with `last` still deferred, which is shown as a busy background check.
        if (last.kind != CalendarLinkSecretRead::Kind::deferred || waits == 2)
            break;
        ++waits;
        auto waiting = KeyringWorkers::run([secrets] { return secrets->waitUntilBackgroundReadsCanRun(); });
        const bool mayRead = co_await waiting;
        if (isGone(self, token)) {
            finish();
            co_return;
        }
        if (!mayRead)
            break;
    }

    switch (last.kind) {
    // The user-approved read worked but the silent one is refused, so the address in hand is
    // stored again under a new id.
    case CalendarLinkSecretRead::Kind::needsAccess: {
        auto restoring = reStore(*first.url, id, token);
        co_await restoring;
        break;
    }
    case CalendarLinkSecretRead::Kind::deferred:
        backgroundCheckBusy_ = true;
        Q_EMIT changed();
        break;
    case CalendarLinkSecretRead::Kind::found: {
        auto reading = store_.status(id);
        const CalendarLinkStatus status = co_await reading;
        // The silent read works now, so a keyring error kept from the feed's last refresh is out
        // of date and the callback is told.
        const bool failedForAddress =
            status.lastError
            && (status.lastError->kind() == CalendarLinkFetchError::Kind::keychainAccessNeeded
                || status.lastError->kind() == CalendarLinkFetchError::Kind::keychainUnavailable);
        if (failedForAddress && !isGone(self, token) && onAccessRestored_)
            onAccessRestored_(id);
        break;
    }
    case CalendarLinkSecretRead::Kind::absent:
    case CalendarLinkSecretRead::Kind::unavailable:
        break;
    }
    finish();
}

void CalendarLinkSheetModel::stopLoadingCurrentLink()
{
    // Interrupts nothing: a keyring call under way finishes, and its result is dropped at the next
    // `isGone()` test.
    ++loadGeneration_;
}

// Writes the address under a new id, has the feed store adopt that id, then asks the callback to
// switch the settings over. Until the callback succeeds the old id stays in force, and a failure
// on the way removes what was made for the new one.
QCoro::Task<> CalendarLinkSheetModel::reStore(Url address, Uuid replacing, quint64 token)
{
    if (!onReStore_ || !existingLink_ || existingLink_->id != replacing || isBusy_ || isCancelled_ || replacedLinkID_)
        co_return;
    // Blocks saving and cancelling during the swap, since both act on ids that may change here.
    isBusy_ = true;
    Q_EMIT changed();
    QPointer<CalendarLinkSheetModel> self(this);
    const std::shared_ptr<CalendarLinkSecretStoring> secrets = secrets_;
    // Taken into locals, along with the secrets and the link, because the undo below must also run
    // after the model is gone.
    CalendarLinkSheetFeedStore* const store = &store_;
    const CalendarLink existing = *existingLink_;
    const Uuid newID = Uuid::create();
    const auto finish = [&self, newID] {
        // Released even if the model is gone; just the busy flag depends on it.
        CalendarLinkCleanup::keychainWriteEnded(newID);
        if (self) {
            self->isBusy_ = false;
            Q_EMIT self->changed();
        }
    };

    auto registering = CalendarLinkCleanup::keychainWriteStarted(newID);
    co_await registering;
    if (isGone(self, token)) {
        finish();
        co_return;
    }
    auto writing = KeyringWorkers::run([secrets, address, newID] { return secrets->setURL(address, newID); });
    const std::optional<CalendarLinkSecretError> writeFailure = co_await writing;
    if (writeFailure) {
        if (!isGone(self, token))
            self->reStoreFailure_ = reStoreFailureMessage(reStoreWriteFailure(*writeFailure));
        finish();
        co_return;
    }

    const CalendarLink newLink{newID, existing.name, existing.ownerEmail};
    std::optional<QString> failure;
    // Starts true, so each way of falling short gets cleaned up: the sheet gone, the adoption
    // failed, or the callback refused.
    bool undo = true;
    if (!isGone(self, token)) {
        auto adopting = store->adopt(replacing, newID);
        const std::optional<CalendarLinkAdoptError> adoptFailure = co_await adopting;
        if (adoptFailure) {
            failure = reason(*adoptFailure);
        } else if (!isGone(self, token)) {
            // Copied first, because the callback may destroy the model that holds the original
            // while it is still running.
            const ReStoreCallback onReStore = self->onReStore_;
            failure = onReStore(replacing, newLink);
            if (!failure) {
                // The saved settings name the new id now; taking it back would delete the address
                // and feed they rely on. Only the sheet's own updates depend on the sheet.
                undo = false;
                if (!isGone(self, token)) {
                    // Later saves and cancels must work with the id the settings now name, not the
                    // old one.
                    self->linkID_ = newID;
                    self->existingLink_ = newLink;
                    if (self->onAccessRestored_)
                        self->onAccessRestored_(newID);
                }
            }
        }
    }
    if (undo) {
        auto forgetting = store->remove(newID);
        co_await forgetting;
        auto removing = KeyringWorkers::run([secrets, newID] { (void)secrets->removeURL(newID); });
        co_await removing;
        // `failure` is empty when the swap stopped just because the sheet went away, and then
        // there is no message to show.
        if (failure && !isGone(self, token))
            self->reStoreFailure_ = reStoreFailureMessage(failure);
    }
    finish();
}

std::optional<QString> CalendarLinkSheetModel::reStoreWriteFailure(const CalendarLinkSecretError& error)
{
    if (error.isBusy())
        return tr("the keyring is busy");
    if (const std::optional<qint32> status = error.keychainStatus())
        return tr("error ") + QString::number(*status);
    // Without a detail the message is shown with no bracketed part. A status of 5 would add
    // "(error 5)" to it.
    return std::nullopt;
}

QString CalendarLinkSheetModel::reStoreFailureMessage(const std::optional<QString>& detail)
{
    QString text = tr("Vantory couldn't store this link again so it can update in the background");
    if (detail)
        text += QStringLiteral(" (") + *detail + QLatin1Char(')');
    return text + tr(". The link is unchanged: choose Always Allow when the system asks, or replace the link.");
}

QString CalendarLinkSheetModel::confirmFailureText(const ConfirmFailure& failure)
{
    if (const auto* error = std::get_if<CalendarLinkSecretError>(&failure))
        return error->errorDescription();
    return tr("The link hasn't been checked.");
}

// Tells a coroutine to stop acting on the sheet: the model is destroyed, closed, its replacement
// saved, or the load outdated. Without a token the last test is skipped.
bool CalendarLinkSheetModel::isGone(const QPointer<CalendarLinkSheetModel>& self, std::optional<quint64> token)
{
    if (!self)
        return true;
    return self->isClosed_ || self->replacementSaved_ || (token && *token != self->loadGeneration_);
}

void CalendarLinkSheetModel::endWrite()
{
    if (!heldWriteID_)
        return;
    const Uuid id = *heldWriteID_;
    // Cleared before the call, so each registration is ended once however often this runs.
    heldWriteID_.reset();
    CalendarLinkCleanup::keychainWriteEnded(id);
}

void CalendarLinkSheetModel::setPhase(Phase phase)
{
    // An equal phase sends no signal, so repeating a check that is refused for the same reason
    // doesn't redraw the view.
    if (phase == phase_)
        return;
    phase_ = std::move(phase);
    Q_EMIT changed();
}

} // namespace vantory
