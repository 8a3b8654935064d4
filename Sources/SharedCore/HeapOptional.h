/*
 * Wraps a single owning pointer in the interface of std::optional, with a null pointer standing
 * for the empty state. Construction and copying allocate a fresh T, while moving hands over the
 * existing allocation. Values cross to and from std::optional by copy or move of the T itself, and
 * comparisons look at the values, not the pointers.
 */
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vantory {

// An optional value kept on the heap: one pointer wide while empty. For large fields that are
// usually absent in records held by the tens of thousands, where an inline std::optional would
// make every record pay for the rare one. Copies are deep, so it behaves as a plain value.
template <typename T> class HeapOptional {
public:
    using value_type = T;

    HeapOptional() = default;
    HeapOptional(std::nullopt_t) { }
    // The constraints leave copies, moves and nullopt to their own constructors, which this
    // forwarding template would otherwise compete with.
    template <typename U = T>
        requires(!std::same_as<std::remove_cvref_t<U>, HeapOptional>
                 && !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> && std::constructible_from<T, U &&>)
    HeapOptional(U&& value)
        : value_(std::make_unique<T>(std::forward<U>(value)))
    {
    }
    HeapOptional(const std::optional<T>& value)
        : value_(value ? std::make_unique<T>(*value) : nullptr)
    {
    }
    HeapOptional(std::optional<T>&& value)
        : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr)
    {
    }
    HeapOptional(const HeapOptional& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr)
    {
    }
    // Takes the pointer without touching the T, so the source ends up empty, unlike a moved-from
    // std::optional, which still holds a value.
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        // Spares a needless clone on self-assignment. Otherwise the clone is finished before the
        // old value is released, so a throwing copy leaves this object as it was.
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t)
    {
        value_.reset();
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The caller must know a value is present: unlike value(), the dereferences do not check.
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    const T& value() const
    {
        if (!value_)
            throw std::bad_optional_access();
        return *value_;
    }
    template <typename U> T value_or(U&& fallback) const
    {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename... Args> T& emplace(Args&&... args)
    {
        // The new T is built before the old one is destroyed, so the arguments may refer to the
        // current value.
        value_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }

    std::optional<T> toOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        if (!a.value_ || !b.value_)
            return !a.value_ && !b.value_;
        return *a.value_ == *b.value_;
    }
    friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a.value_; }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b)
    {
        if (!a.value_ || !b)
            return !a.value_ && !b;
        return *a.value_ == *b;
    }
    template <typename U>
        requires(!std::same_as<std::remove_cvref_t<U>, HeapOptional> && !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>
                 && !std::same_as<std::remove_cvref_t<U>, std::optional<T>>)
    friend bool operator==(const HeapOptional& a, const U& value)
    {
        // An empty object equals no plain value, not even a default-constructed T.
        return a.value_ && *a.value_ == value;
    }

private:
    std::unique_ptr<T> value_;
};

} // namespace vantory
