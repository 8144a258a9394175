// Building a registry row for a component class from the class itself.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "host/class_registry.hpp"

namespace host {

/// The row of class T under the given name, with its public operations; the settings
/// `onLongClick` and `dontDestroy`, and the hold state, are found on the class where it has them.
///
/// The row makes its components as `Made`: T itself, or a base of T that is a complete class of
/// its own, the family's, made from the row (Made(const ClassInfo&)). Every class of a family,
/// alike in all but its data, then shares one factory, one destructor and one table of virtual
/// functions, so that a screen of many classes costs what a screen of one class costs. The
/// operations, accessors and the hold state of the row must then work on a Made.
template <class T, class Made = T>
constexpr ClassInfo class_info(std::string_view name, std::span<const Operation> operations) noexcept {
    static_assert(std::is_base_of_v<Made, T> && std::is_base_of_v<Component, Made>);
    ClassInfo info{};
    info.name = name;
    info.create = &detail::create_component<Made>;
    info.operations = operations;
    if constexpr (requires(Made& c) { c.onLongClick; }) info.long_click = &detail::long_click_of<Made>;
    if constexpr (requires(Made& c) { c.dontDestroy; }) info.dont_destroy = &detail::dont_destroy_of<Made>;
    if constexpr (requires(const Made& c) {
                      c.held();
                      c.held_time();
                      c.required_hold_time();
                  })
        info.hold_state = &detail::hold_state_of<Made>;
    return info;
}

} // namespace host
