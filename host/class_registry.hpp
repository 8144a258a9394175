// The registry of component classes and their public operations, by name as text.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/component.hpp"
#include "host/listener.hpp"

namespace host {

/// A public operation of a class, callable without arguments: `Load_credits`.
struct Operation {
    std::string_view name;
    void (*call)(Component&) = nullptr;
};

/// How far a hold on a control has come, for a front end that shows it.
struct HoldState {
    bool held = false;
    float held_time = 0.0F;     ///< frame time summed since the press
    float required_time = 0.0F; ///< the sum at which the hold fires
};

/// What content needs to create a component by class name and to bind it.
struct ClassInfo {
    std::string_view name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::span<const Operation> operations;
    /// The class's `onLongClick` listener list, for classes that have one.
    ListenerList* (*long_click)(Component&) = nullptr;
    /// The class's `dontDestroy` setting, for single-instance classes.
    bool* (*dont_destroy)(Component&) = nullptr;
    /// The hold state of a component of this class, for classes that time a hold; a
    /// component of another class reads as not held.
    HoldState (*hold_state)(const Component&) = nullptr;

    [[nodiscard]] const Operation* find_operation(std::string_view operation) const noexcept;
};

namespace detail {

template <class T, auto Member>
void call_operation(Component& component) {
    (static_cast<T&>(component).*Member)();
}

template <class T>
std::unique_ptr<Component> create_component() {
    // Straight to the base's unique_ptr: one class's factory is one small function.
    return std::unique_ptr<Component>(new T());
}

template <class T>
ListenerList* long_click_of(Component& component) {
    return &static_cast<T&>(component).onLongClick;
}

template <class T>
bool* dont_destroy_of(Component& component) {
    return &static_cast<T&>(component).dontDestroy;
}

template <class T>
HoldState hold_state_of(const Component& component) {
    // Checked: a front end pairs components with their rows by position.
    const auto* holder = dynamic_cast<const T*>(&component);
    if (holder == nullptr) return {};
    return HoldState{holder->held(), holder->held_time(), holder->required_hold_time()};
}

} // namespace detail

/// The operation `Member` of class T, under the given name.
template <class T, auto Member>
constexpr Operation operation_of(std::string_view name) noexcept {
    return Operation{name, &detail::call_operation<T, Member>};
}

/// A lookup that failed says why.
template <class T>
struct Found {
    const T* value = nullptr;
    std::string error;
    explicit operator bool() const noexcept { return value != nullptr; }
};

/// All classes that content may name. Built once from the tables of the libraries.
class ClassRegistry {
public:
    ClassRegistry(std::initializer_list<std::span<const ClassInfo>> tables);

    /// The class of that exact name, or nullptr.
    [[nodiscard]] const ClassInfo* find(std::string_view name) const noexcept;
    /// The class, or an error that names what was asked for.
    [[nodiscard]] Found<ClassInfo> lookup(std::string_view name) const;
    /// The operation of a class, or an error that names both.
    [[nodiscard]] static Found<Operation> lookup_operation(const ClassInfo& cls,
                                                           std::string_view operation);
    [[nodiscard]] std::span<const ClassInfo* const> classes() const noexcept { return sorted_; }

private:
    std::vector<const ClassInfo*> sorted_;
    // Content names a class for every component it makes: a hash, not a search of 1130 names.
    std::unordered_map<std::string_view, const ClassInfo*> by_name_;
};

} // namespace host
