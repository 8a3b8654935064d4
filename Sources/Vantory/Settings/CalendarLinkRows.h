#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSheetFeedStore.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkStatus.h"
#include "SettingsCore/Record/CalendarSettings.h"
#include "SharedCore/Instant.h"
#include "Vantory/Settings/CalendarLinkRowStatus.h"
#include "Vantory/Settings/CalendarSettingsEdit.h"
#include "Vantory/Shared/ViewClock.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace vantory {

class CalendarLinkRow;

// The user's calendar links in the Calendars pane: one row per link (checkbox, colour, name and
// the status of its last download, a Google warning, Edit and Remove) and "Add calendar link…".
//
// While shown, the rows read every link's status from the feed store every 10 seconds, and learn
// each link's host and whether it is a Google feed from the keyring, never asking it to unlock. A
// new list of links (added, removed, moved, renamed, new owner e-mail) or a raised status request
// starts over at once; colours and on/off marks do not. Hidden, the rows wake nothing.
//
// The pane hands in the draft's calendars section with `setSettings` (on every draft change) and
// `setStatusRequest`; the checkbox and the swatch change the draft through `edit`; adding, editing
// and a confirmed removal go to the callbacks. The store and the keyring must outlive the rows.
class CalendarLinkRows final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // The draft's calendars section, changed as one edit.
        CalendarSettingsEdit edit;
        std::function<void()> onAdd;
        std::function<void(const CalendarLink&)> onEdit;
        // After the user confirmed the removal.
        std::function<void(const CalendarLink&)> onRemove;
    };

    // The colour of a link without an override.
    static constexpr const char16_t* defaultColorHex = u"#34C759";

    CalendarLinkRows(CalendarLinkSheetFeedStore& store, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                     Actions actions, QWidget* parent = nullptr, ViewClock& clock = ViewClock::system());
    ~CalendarLinkRows() override;

    void setSettings(const CalendarSettings& settings);
    void setStatusRequest(qint64 request);

    // The colour a link shows: its override, else the default.
    static QString colorHex(const CalendarSettings& settings, const CalendarLink& link);

    // Asks whether to remove the link (a window-modal question); "Remove" calls `onRemove`.
    void confirmRemoval(const CalendarLink& link);

    // What the rows know, for tests.
    const QHash<Uuid, CalendarLinkStatus>& statuses() const { return statuses_; }
    const CalendarLinkRowStatus::KnownHosts& knownHosts() const { return known_; }
    const QSet<Uuid>& hostsToReread() const { return hostsToReread_; }
    Instant statusTime() const { return now_; }
    const std::optional<CalendarLink>& pendingRemoval() const { return pendingRemoval_; }
    QMessageBox* removalDialog() const;
    QList<CalendarLinkRow*> rows() const;
    QPushButton* addButton() const { return add_; }
    // Passes that ran to their end since the rows were made.
    int completedPasses() const { return completedPasses_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The links and the request the running loop was started for.
    struct StatusLoad {
        QList<CalendarLink> links;
        qint64 request = 0;
        friend bool operator==(const StatusLoad&, const StatusLoad&) = default;
    };

    void restart();
    void stop();
    QCoro::Task<> pass(quint64 generation, bool readHosts);
    void showRows();

    CalendarLinkSheetFeedStore& store_;
    std::shared_ptr<CalendarLinkSecretStoring> secrets_;
    Actions actions_;
    ViewClock& clock_;

    CalendarSettings settings_;
    qint64 statusRequest_ = 0;
    StatusLoad running_;
    bool isRunning_ = false;
    quint64 generation_ = 0;
    ViewClock::Timer timer_;
    int completedPasses_ = 0;

    QHash<Uuid, CalendarLinkStatus> statuses_;
    CalendarLinkRowStatus::KnownHosts known_;
    QSet<Uuid> hostsToReread_;
    Instant now_;
    std::optional<CalendarLink> pendingRemoval_;
    QPointer<QMessageBox> removal_;

    QVBoxLayout* rowsLayout_;
    QHash<Uuid, CalendarLinkRow*> rows_;
    QPushButton* add_;
};

} // namespace vantory
