// The registry rows of every navigation class: loaders, back handlers and Exit.
#pragma once

#include <cstdint>
#include <span>

#include "host/class_registry.hpp"

namespace navigation {

/// 1011 loaders, 111 back handlers and Exit.
[[nodiscard]] std::span<const host::ClassInfo> class_table() noexcept;
/// The same rows for the class registry, with lookups by name through the catalogue's perfect
/// hash: nothing to build at start.
[[nodiscard]] host::ClassTable registry_table() noexcept;

enum class ScreenId : std::uint16_t;

/// The row of Loader_<screen>.
[[nodiscard]] const host::ClassInfo& loader_class(ScreenId screen) noexcept;
/// The row of Back_to_<screen>; only for a screen that is a back-key target.
[[nodiscard]] const host::ClassInfo& back_handler_class(ScreenId screen) noexcept;

} // namespace navigation
