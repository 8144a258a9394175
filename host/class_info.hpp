// Building a registry row for a component class from the class itself.
#pragma once

#include <span>
#include <string_view>

#include "host/class_registry.hpp"

namespace host {

/// The row of class T under the given name, with its public operations; the settings
/// `onLongClick` and `dontDestroy`, and the hold state, are found on the class where it has them.
template <class T>
constexpr ClassInfo class_info(std::string_view name, std::span<const Operation> operations) noexcept {
    ClassInfo info{};
    info.name = name;
    info.create = &detail::create_component<T>;
    info.operations = operations;
    if constexpr (requires(T& c) { c.onLongClick; }) info.long_click = &detail::long_click_of<T>;
    if constexpr (requires(T& c) { c.dontDestroy; }) info.dont_destroy = &detail::dont_destroy_of<T>;
    if constexpr (requires(const T& c) {
                      c.held();
                      c.held_time();
                      c.required_hold_time();
                  })
        info.hold_state = &detail::hold_state_of<T>;
    return info;
}

} // namespace host
