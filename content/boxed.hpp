// Boxed: a part of the model that most of its holders leave empty, kept behind one pointer.
#pragma once

#include <memory>
#include <utility>

namespace content {

/// A value of T that costs one pointer until it is set, and reads as an empty T until then:
/// a screen of a hundred thousand objects pays for the paragraphs and groups that a few have.
/// It is a value like any other: a copy copies the value, and two compare equal when their
/// values do, whether set or not.
template <class T>
class Boxed {
public:
    Boxed() noexcept = default;
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {} // NOLINT(google-explicit-constructor): it is its value
    Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&& other) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&& other) noexcept = default;
    ~Boxed() = default;

    [[nodiscard]] const T& operator*() const noexcept { return value_ ? *value_ : unset(); }
    [[nodiscard]] const T* operator->() const noexcept { return &**this; }
    /// The value to change: made, empty, if it was not set.
    [[nodiscard]] T& edit() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }

    friend bool operator==(const Boxed& a, const Boxed& b) { return *a == *b; }

private:
    static const T& unset() noexcept {
        static const T value{};
        return value;
    }

    std::unique_ptr<T> value_;
};

} // namespace content
