#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRemovalFailed.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"

#include <QHash>
#include <QMutex>

namespace vantory {

// Addresses kept in memory only, for tests of the code that uses a secret store. Reads use the
// default bodies (found or absent only); it never prompts and never blocks beyond its own lock.
class InMemoryCalendarLinkSecretStore final : public CalendarLinkSecretStoring {
public:
    using RemovalFailed = CalendarLinkSecretRemovalFailed;

    // While set, every removal fails with RemovalFailed and keeps the address.
    bool failsRemovals() const;
    void setFailsRemovals(bool fails);

    std::optional<Url> url(const Uuid& id) override;
    [[nodiscard]] std::optional<CalendarLinkSecretError> setURL(const Url& url, const Uuid& id) override;
    [[nodiscard]] std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override;
    CalendarLinkSecretIDs allIDs() override;

private:
    mutable QMutex mutex_;
    QHash<Uuid, Url> urls_;
    bool removalsFail_ = false;
};

} // namespace vantory
