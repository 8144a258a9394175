// The registry rows of every navigation class: loaders, back handlers and Exit.
#pragma once

#include <span>

#include "host/class_registry.hpp"

namespace navigation {

/// 1011 loaders, 111 back handlers and Exit.
[[nodiscard]] std::span<const host::ClassInfo> class_table() noexcept;

} // namespace navigation
