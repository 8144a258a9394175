// The registry of component classes and their public operations, by name as text.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

/// What a class does for the user, as the graph, the checker and the front ends show it.
/// The host only carries it: the libraries that define the classes fill it in.
enum class Role : unsigned char {
    None, ///< nothing a user sees
    Tap,  ///< its operation opens the screen `target` (bound to a control's tap)
    Hold, ///< its operation opens `target` after a hold on its control; `hold_state` reads it
    Back, ///< asks for the screen `target` in the frame in which the back key is released
    Quit, ///< quits in the frame in which the back key is released
    Link, ///< its operation hands the outside link `link`, named `target`, to the system
};

/// The registry entry of a class: what content needs to create a component by class name and
/// bind it, and what the class does.
///
/// A component made from an entry knows it (Component::class_info), so a front end reads a
/// live component's role and hold through the entry it was made from, never by its type.
struct ClassInfo {
    std::string_view name;
    /// Makes a component of the class; given this entry, so that one factory can serve a family.
    std::unique_ptr<Component> (*create)(const ClassInfo&) = nullptr;
    std::span<const Operation> operations;
    /// The class's `onLongClick` listener list, for classes that have one.
    ListenerList* (*long_click)(Component&) = nullptr;
    /// The class's `dontDestroy` setting, for single-instance classes.
    bool* (*dont_destroy)(Component&) = nullptr;
    /// The hold state, for classes that time a hold. Unchecked: only for a component of this
    /// very class, such as one whose class_info() is this entry; host::hold_state is the safe
    /// way in.
    HoldState (*hold_state)(const Component&) = nullptr;

    Role role = Role::None;
    /// The screen of a Tap, Hold or Back, or the name of a Link; empty otherwise.
    std::string_view target;
    /// The link that a Link hands over, exactly; empty otherwise.
    std::string_view link;
    /// At most one registered instance lives at a time (a further one destroys its object).
    bool single_instance = false;

    [[nodiscard]] const Operation* find_operation(std::string_view operation) const noexcept;
    /// The operation that does what the role says (Tap, Hold, Link): the class's only one.
    [[nodiscard]] const Operation* role_operation() const noexcept {
        const bool acts = role == Role::Tap || role == Role::Hold || role == Role::Link;
        return acts && operations.size() == 1 ? operations.data() : nullptr;
    }
};

/// How far a hold on the component has come; not held for a component that times no hold or
/// that was made in code rather than from a registry entry.
[[nodiscard]] inline HoldState hold_state(const Component& component) noexcept {
    const ClassInfo* cls = component.class_info();
    return cls != nullptr && cls->hold_state != nullptr ? cls->hold_state(component) : HoldState{};
}

namespace detail {

template <class T, auto Member>
void call_operation(Component& component) {
    (static_cast<T&>(component).*Member)();
}

template <class T>
std::unique_ptr<Component> create_component(const ClassInfo& cls) {
    // Straight to the base's unique_ptr: one factory is one small function.
    if constexpr (std::is_constructible_v<T, const ClassInfo&>) {
        return std::unique_ptr<Component>(new T(cls));
    } else {
        return std::unique_ptr<Component>(new T());
    }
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
HoldState hold_state_of(const Component& component) noexcept {
    const auto& holder = static_cast<const T&>(component);
    return HoldState{holder.held(), holder.held_time(), holder.required_hold_time()};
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

/// One library's classes: its rows, and the lookups by name that its compiler made, where it
/// has them (without, its rows are searched in turn, which suits a handful).
struct ClassTable {
    std::span<const ClassInfo> rows;
    /// The row of that class name, or nullptr.
    const ClassInfo* (*find)(std::string_view name) noexcept = nullptr;
    /// The rows' own text of a class or operation name, or an empty view.
    std::string_view (*find_text)(std::string_view name) noexcept = nullptr;

    constexpr ClassTable() noexcept = default;
    /// A table without lookups of its own: its rows are searched in turn.
    constexpr ClassTable(std::span<const ClassInfo> table) noexcept : rows(table) {}
    constexpr ClassTable(std::span<const ClassInfo> table, const ClassInfo* (*by_name)(std::string_view) noexcept,
                         std::string_view (*text_of)(std::string_view) noexcept) noexcept
        : rows(table), find(by_name), find_text(text_of) {}
};

/// All classes that content may name, over the tables of the libraries. Nothing is built when it
/// is made: each table brings its own lookup, made at compile time.
class ClassRegistry {
public:
    /// No class name may be in two tables.
    ClassRegistry(std::initializer_list<ClassTable> tables);

    /// The class of that exact name, or nullptr.
    [[nodiscard]] const ClassInfo* find(std::string_view name) const noexcept;
    /// The class, or an error that names what was asked for.
    [[nodiscard]] Found<ClassInfo> lookup(std::string_view name) const;
    /// The operation of a class, or an error that names both.
    [[nodiscard]] static Found<Operation> lookup_operation(const ClassInfo& cls,
                                                           std::string_view operation);
    /// The registry's own text of a class or operation name (constant, it outlives everything),
    /// or an empty view when no class or operation has that name.
    [[nodiscard]] std::string_view find_text(std::string_view name) const noexcept;
    /// Every class, sorted by name; made when first asked for (listings and suggestions, not
    /// what a run needs).
    [[nodiscard]] std::span<const ClassInfo* const> classes() const;

private:
    static constexpr std::size_t most_tables = 4;
    std::array<ClassTable, most_tables> tables_{};
    std::size_t count_ = 0;
    mutable std::once_flag sorted_once_;
    mutable std::vector<const ClassInfo*> sorted_;
};

} // namespace host
