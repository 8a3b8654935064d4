/*
 * Holds either a value or a fetch error in one variant, so callers test hasValue() before they
 * read either side.
 */
#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkFetchError.h"

#include <optional>
#include <utility>
#include <variant>

namespace vantory {

// A value of the feed store, or the fetch error that stands in its place. Errors are returned,
// never thrown.
template <typename T> class CalendarLinkResult {
public:
    CalendarLinkResult(T value) : state_(std::in_place_index<0>, std::move(value)) { }
    CalendarLinkResult(CalendarLinkFetchError error) : state_(std::in_place_index<1>, error) { }
    // Lets a function return a bare kind. The status code is then 0, so an HTTP failure goes
    // through the overload above, as CalendarLinkFetchError::http(404).
    CalendarLinkResult(CalendarLinkFetchError::Kind error) : state_(std::in_place_index<1>, error) { }

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Needs hasValue(): std::get throws std::bad_variant_access when an error is held. The arrow
    // operators share this precondition.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    std::optional<CalendarLinkFetchError> error() const
    {
        if (hasValue())
            return std::nullopt;
        return std::get<1>(state_);
    }

private:
    std::variant<T, CalendarLinkFetchError> state_;
};

} // namespace vantory
