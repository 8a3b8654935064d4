/*
 * Keeps one row per calendar link in step with the settings and refreshes their status lines while
 * the widget is visible. Showing it, or changing the links or the status request meanwhile, calls
 * restart, which begins a pass: read the hosts, then each status, then redraw and set a timer for
 * the next pass. Passes are coroutines, so each carries a generation number, and one whose number
 * is out of date stops without storing what it was waiting for. showRows draws from the stored
 * settings, statuses and hosts, and the rows' signals lead back to the callbacks in actions_.
 */
#include "Vantory/Settings/CalendarLinkRows.h"

#include "SharedCore/SystemTimeZone.h"
#include "Vantory/Components/ConfirmationDialog.h"
#include "Vantory/Settings/CalendarLinkRow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vantory {

namespace {

// Milliseconds from the end of one pass to the start of the next, so slow reads lengthen the cycle
// and passes never pile up.
constexpr qint64 statusInterval = 10'000;

} // namespace

// Starts no reading: that waits for showEvent. Settings may be handed in before or after the
// widget is shown.
CalendarLinkRows::CalendarLinkRows(CalendarLinkSheetFeedStore& store,
                                   std::shared_ptr<CalendarLinkSecretStoring> secrets, Actions actions, QWidget* parent,
                                   ViewClock& clock)
    : QWidget(parent),
      store_(store),
      secrets_(std::move(secrets)),
      actions_(std::move(actions)),
      clock_(clock),
      now_(clock.now()),
      rowsLayout_(new QVBoxLayout),
      add_(new QPushButton(tr("Add calendar link…"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    layout->addLayout(rowsLayout_);
    // Keeps Return in a surrounding dialog from pressing this button.
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (actions_.onAdd)
            actions_.onAdd();
    });
    layout->addWidget(add_, 0, Qt::AlignLeft);
}

CalendarLinkRows::~CalendarLinkRows()
{
    // Work still under way drops its results.
    ++generation_;
}

QString CalendarLinkRows::colorHex(const CalendarSettings& settings, const CalendarLink& link)
{
    return settings.calendarColorOverrides.value(link.calendarID(), QString::fromUtf16(defaultColorHex));
}

// Redraws at once with the statuses already known, then starts over only if the links differ from
// those the running loop began with. While hidden it just stores and draws, as the next showEvent
// reads everything anew.
void CalendarLinkRows::setSettings(const CalendarSettings& settings)
{
    settings_ = settings;
    showRows();
    if (isRunning_ && StatusLoad{settings_.calendarLinks, statusRequest_} != running_)
        restart();
}

void CalendarLinkRows::setStatusRequest(qint64 request)
{
    statusRequest_ = request;
    if (isRunning_ && StatusLoad{settings_.calendarLinks, statusRequest_} != running_)
        restart();
}

void CalendarLinkRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window brought back from minimized can send another show event while the loop runs; that
    // must not start a second one.
    if (!isRunning_)
        restart();
}

void CalendarLinkRows::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

// stop comes first, as it raises the generation that the new pass is given. running_ records what
// this loop was started for, which later changes are compared with.
void CalendarLinkRows::restart()
{
    stop();
    isRunning_ = true;
    running_ = {settings_.calendarLinks, statusRequest_};
    auto running = pass(generation_, true);
    Q_UNUSED(running);
}

// A read already under way cannot be called back. Raising the generation makes its pass give up
// when it resumes, and dropping the timer prevents the next one.
void CalendarLinkRows::stop()
{
    isRunning_ = false;
    ++generation_;
    timer_.reset();
}

// Runs one round of reads and schedules the next. After each wait the widget may be gone or the
// loop restarted, so both are checked before any member is touched.
QCoro::Task<> CalendarLinkRows::pass(quint64 generation, bool readHosts)
{
    QPointer<CalendarLinkRows> self(this);
    // A copy, as setSettings may replace the list while the pass waits.
    const QList<CalendarLink> links = settings_.calendarLinks;
    if (readHosts) {
        QList<Uuid> ids;
        for (const CalendarLink& link : links)
            ids.append(link.id);
        auto reading = CalendarLinkRowStatus::readHosts(ids, secrets_);
        const CalendarLinkRowStatus::HostLoad load = co_await reading;
        // The order matters: generation_ is a member and can be read only once `self` shows that
        // the widget still exists.
        if (!self || generation != generation_)
            co_return;
        known_ = CalendarLinkRowStatus::merge(load, known_);
        // Links whose read did not run make the next pass read the keyring again.
        hostsToReread_ = load.deferred;
    }

    // One link after another, never two at a time; a pass that was overtaken keeps nothing.
    QHash<Uuid, CalendarLinkStatus> fresh;
    CalendarLinkSheetFeedStore& store = store_;
    for (const CalendarLink& link : links) {
        auto reading = store.status(link.id);
        const CalendarLinkStatus status = co_await reading;
        if (!self || generation != generation_)
            co_return;
        fresh.insert(link.id, status);
    }
    // Swapped in as a whole once all are read, so removed links drop out and the rows never show a
    // half-finished round.
    statuses_ = std::move(fresh);
    // One time for all rows, taken after the reads. Redraws between passes use it too, so ages
    // move on only with a pass.
    now_ = clock_.now();
    ++completedPasses_;
    showRows();

    timer_ = clock_.after(statusInterval, [this, generation] {
        // Hosts are read again only if some were deferred, and then for every link: with one of
        // three deferred, the next pass reads all three. Otherwise it reads statuses alone.
        auto next = pass(generation, !hostsToReread_.isEmpty());
        Q_UNUSED(next);
    });
}

QMessageBox* CalendarLinkRows::removalDialog() const
{
    return removal_;
}

// Goes through the layout, as the hash of rows has no order.
QList<CalendarLinkRow*> CalendarLinkRows::rows() const
{
    QList<CalendarLinkRow*> shown;
    for (int index = 0; index < rowsLayout_->count(); ++index) {
        if (auto* row = qobject_cast<CalendarLinkRow*>(rowsLayout_->itemAt(index)->widget()))
            shown.append(row);
    }
    return shown;
}

void CalendarLinkRows::showRows()
{
    // Rows are kept by link id and updated in place; only their order is laid out again.
    QSet<Uuid> listed;
    for (const CalendarLink& link : settings_.calendarLinks)
        listed.insert(link.id);
    // Rows of removed links go first; a deleted widget also leaves its layout, so rows() below
    // finds only those that remain.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!listed.contains(it.key())) {
            delete it.value();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    // Laid out again only when links came, went or moved.
    QList<Uuid> shownOrder;
    for (CalendarLinkRow* row : rows())
        shownOrder.append(row->link().id);
    QList<Uuid> order;
    for (const CalendarLink& link : settings_.calendarLinks)
        order.append(link.id);
    // With A, B shown and B, A wanted, everything is laid out again. A new link counts as well, as
    // it has no place in the layout yet.
    const bool reorder = shownOrder != order || rowsLayout_->count() != rows_.size();
    if (reorder) {
        // Deletes only the layout's items; the row widgets stay children of this widget and are
        // added again below.
        while (rowsLayout_->count() > 0)
            delete rowsLayout_->takeAt(0);
    }

    const QTimeZone zone = currentSystemTimeZone();
    for (const CalendarLink& link : settings_.calendarLinks) {
        // A reference to the hash's slot, so assigning a new row also stores it. The lambdas below
        // copy the pointer itself, not the slot.
        CalendarLinkRow*& row = rows_[link.id];
        if (!row) {
            row = new CalendarLinkRow(this);
            connect(row, &CalendarLinkRow::enabledToggled, this, [this, row](bool enabled) {
                // Asks the row for its link at the time of the click, as the row may have been
                // refilled since it was connected. The id is copied before the edit, which can
                // lead back to setSettings and refill the row.
                const QString calendarID = row->link().calendarID();
                // The change refers to local variables, so `edit` must run it before returning.
                if (actions_.edit)
                    actions_.edit([&](CalendarSettings& settings) { settings.setCalendarLink(calendarID, enabled); });
                // Sets the checkbox back to what the settings say if the edit did not take hold.
                showRows();
            });
            connect(row, &CalendarLinkRow::colorChosen, this, [this, row](const QString& hex) {
                const QString calendarID = row->link().calendarID();
                if (actions_.edit)
                    actions_.edit(
                        [&](CalendarSettings& settings) { settings.calendarColorOverrides[calendarID] = hex; });
            });
            connect(row, &CalendarLinkRow::editRequested, this, [this, row] {
                if (actions_.onEdit)
                    actions_.onEdit(row->link());
            });
            connect(row, &CalendarLinkRow::removeRequested, this, [this, row] { confirmRemoval(row->link()); });
        }
        // A missing entry is passed on as no status, giving "Not updated yet"; a default-made
        // status would claim that one had been read.
        const std::optional<CalendarLinkStatus> status =
            statuses_.contains(link.id) ? std::optional(statuses_.value(link.id)) : std::nullopt;
        const std::optional<QString> host =
            known_.hosts.contains(link.id) ? std::optional(known_.hosts.value(link.id)) : std::nullopt;
        row->showLink(link, settings_.isCalendarLinkEnabled(link.calendarID()), colorHex(settings_, link),
                      CalendarLinkRowStatus::statusText(status, host, now_, zone), known_.google.contains(link.id));
        // The layout was emptied above, so adding in the settings' order gives the shown order.
        if (reorder)
            rowsLayout_->addWidget(row);
    }
}

// Asks one question at a time: a request made while the dialog is visible is ignored, and the
// first link stays pending.
void CalendarLinkRows::confirmRemoval(const CalendarLink& link)
{
    if (removal_ && removal_->isVisible())
        return;
    // A copy, since the argument may belong to a row that is deleted while the question is open.
    pendingRemoval_ = link;
    // The link's name is the user's text: the dialog shows it as written, never as markup.
    const QString title = tr("Remove \u201C") + link.name + tr("\u201D?");
    // The rows' own: it closes with the window that holds them (it is modal to that window all the same).
    QMessageBox* dialog = ConfirmationDialog::make(
        this, QMessageBox::Question, title,
        tr("Vantory stops showing its meetings. The link is deleted from your keyring once it is safe to."),
        tr("Remove"));
    removal_ = dialog;
    QPointer<QAbstractButton> removeButton(ConfirmationDialog::actionButton(*dialog));
    // Runs however the dialog ends. The pending link is taken out before the callback, so onRemove
    // finds no question open and may start a new one; without a click on Remove, the link is
    // simply forgotten.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, removeButton] {
        removal_ = nullptr;
        const std::optional<CalendarLink> pending = std::exchange(pendingRemoval_, std::nullopt);
        if (pending && removeButton && dialog->clickedButton() == removeButton && actions_.onRemove)
            actions_.onRemove(*pending);
    });
    // Returns at once; the answer comes through `finished`, connected above.
    dialog->open();
}

} // namespace vantory
