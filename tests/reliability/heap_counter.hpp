// The bytes of heap in use, counted by the replaced global operator new and delete that
// heap_counter.cpp puts into the test binary that links it.
#pragma once

#include <cstdint>

namespace screens_reliability {

/// Bytes allocated with operator new and not yet deleted, as the allocator rounds them.
[[nodiscard]] std::int64_t heap_in_use() noexcept;

} // namespace screens_reliability
