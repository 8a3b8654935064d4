/*
 * Holds either a value or an `ICSParseError`, told apart by position in the variant; both
 * constructors convert implicitly, so a function can return either one directly.
 */
#pragma once

#include "LauncherCore/CalendarLinks/Reading/ICSParseError.h"

#include <optional>
#include <utility>
#include <variant>

namespace vantory {

// A value of the iCalendar reader, or the error that stopped it. Errors are returned, not thrown.
template <typename T> class ICSParseResult {
public:
    ICSParseResult(T value) : state_(std::in_place_index<0>, std::move(value)) { }
    ICSParseResult(ICSParseError error) : state_(std::in_place_index<1>, error) { }

    bool hasValue() const { return state_.index() == 0; }
    // For `ICSParseResult<bool>` this tells success, not the answer: a held `false` still converts
    // to true.
    explicit operator bool() const { return hasValue(); }

    // Check `hasValue` first: `std::get` throws when an error is held.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    std::optional<ICSParseError> error() const
    {
        if (hasValue())
            return std::nullopt;
        return std::get<1>(state_);
    }

private:
    std::variant<T, ICSParseError> state_;
};

} // namespace vantory
