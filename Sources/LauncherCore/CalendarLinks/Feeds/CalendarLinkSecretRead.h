#pragma once

#include "SharedCore/Url.h"

#include <QString>

#include <optional>

namespace vantory {

// The outcome of reading one link's feed address from the keyring. Reads never fail in any other
// way; `deferred` says nothing about the item, only that the read did not start.
struct CalendarLinkSecretRead {
    enum class Kind {
        // The item exists and holds an address.
        found,
        // No item for the link, or its secret is not an address.
        absent,
        // The item is there but locked, and reading it needs the user (refused or dismissed).
        needsAccess,
        // The keyring failed in any other way, or there is no keyring service.
        unavailable,
        // A prompting keyring call runs or waits; try again later.
        deferred,
    };

    Kind kind = Kind::absent;
    // Set with `found` only.
    std::optional<Url> url;

    static CalendarLinkSecretRead found(Url url) { return {Kind::found, std::move(url)}; }
    static CalendarLinkSecretRead absent() { return {Kind::absent, std::nullopt}; }
    static CalendarLinkSecretRead needsAccess() { return {Kind::needsAccess, std::nullopt}; }
    static CalendarLinkSecretRead unavailable() { return {Kind::unavailable, std::nullopt}; }
    static CalendarLinkSecretRead deferred() { return {Kind::deferred, std::nullopt}; }

    bool isFound() const { return kind == Kind::found; }

    friend bool operator==(const CalendarLinkSecretRead&, const CalendarLinkSecretRead&) = default;
};

// The case name ("found", "needsAccess", ...), for logs and test output; never the address.
QString caseName(CalendarLinkSecretRead::Kind kind);

} // namespace vantory
