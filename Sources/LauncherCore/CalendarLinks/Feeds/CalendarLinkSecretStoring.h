#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretError.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretIDs.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretRead.h"
#include "SharedCore/Url.h"
#include "SharedCore/Uuid.h"

#include <optional>

namespace vantory {

// Where each calendar link's feed address lives: outside the settings, one secret per link,
// named by the link's UUID. Addresses can carry private tokens; no implementation logs or shows them.
//
// Every call is synchronous, may block for as long as the keyring takes (a prompting call also
// for as long as the user takes), and may be made from any thread: callers keep them off the GUI
// thread (the feed store on its own executor, the clean-up and the settings views on worker threads).
//
// Only a read with `allowingPrompt` and `setURL` may make the system ask the user (unlock the
// keyring); every other call is a background call that never does.
class CalendarLinkSecretStoring {
public:
    virtual ~CalendarLinkSecretStoring() = default;

    // The stored address; nothing when there is none or it cannot be read without the user.
    virtual std::optional<Url> url(const Uuid& id) = 0;

    // The stored address with the reason when there is none. By default built on `url`: an
    // address is `found`, nothing is `absent`, and `allowingPrompt` is not used.
    virtual CalendarLinkSecretRead read(const Uuid& id, bool /*allowingPrompt*/)
    {
        if (std::optional<Url> address = url(id))
            return CalendarLinkSecretRead::found(std::move(*address));
        return CalendarLinkSecretRead::absent();
    }

    // Stores or replaces the address of a link; nothing on success.
    [[nodiscard]] virtual std::optional<CalendarLinkSecretError> setURL(const Url& url, const Uuid& id) = 0;

    // Deletes the address of a link; removing an address that is not there succeeds.
    [[nodiscard]] virtual std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) = 0;

    // The links that have a stored address.
    virtual CalendarLinkSecretIDs allIDs() = 0;

    // Blocks until background reads may start again (no prompting call runs or waits), or gives up
    // after the store's start time-out; true when they may. By default true at once.
    virtual bool waitUntilBackgroundReadsCanRun() { return true; }
};

} // namespace vantory
