// A replaced global operator new and delete that count the bytes in use. malloc_usable_size
// gives the same size at allocation and release, with or without AddressSanitizer, so no
// header is needed and every form of new (aligned ones included) is counted alike.
#include "tests/reliability/heap_counter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace screens_reliability {
namespace {

// Constant-initialised, so allocations made by static constructors before main are already
// counted; atomic, because any thread may allocate or delete.
std::atomic<std::int64_t> live_bytes{0};

// Adds a new block to the count and passes it through; null is passed on uncounted, so callers can
// wrap an allocation without checking it first.
void* counted(void* memory) noexcept {
    if (memory != nullptr) live_bytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(memory)));
    return memory;
}

// A request for 0 bytes asks for 1, since malloc(0) may return null, which allocate_or_throw would
// take for a failure.
void* allocate(std::size_t size) noexcept { return counted(std::malloc(size == 0 ? 1 : size)); }

void* allocate(std::size_t size, std::align_val_t alignment) noexcept {
    void* memory = nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    // posix_memalign accepts only powers of two that are multiples of the pointer size: with
    // 8-byte pointers an alignment of 4 is raised to 8, while 64 stays 64.
    if (posix_memalign(&memory, align < sizeof(void*) ? sizeof(void*) : align, size == 0 ? 1 : size) != 0) {
        return nullptr;
    }
    return counted(memory);
}

void release(void* memory) noexcept {
    if (memory == nullptr) return;
    // The size must be read before free, after which the block may no longer be inspected.
    live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(memory)));
    std::free(memory);
}

// The pack is empty or holds one align_val_t, which picks the allocate overload.
template <class... Alignment>
void* allocate_or_throw(std::size_t size, Alignment... alignment) {
    if (void* memory = allocate(size, alignment...)) return memory;
    throw std::bad_alloc();
}

} // namespace

std::int64_t heap_in_use() noexcept { return live_bytes.load(); }

} // namespace screens_reliability

using screens_reliability::allocate;
using screens_reliability::allocate_or_throw;
using screens_reliability::release;

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_or_throw(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_or_throw(size, alignment); }
// The nothrow forms hand back the null that allocate returns on failure.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, alignment);
}

void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
// The size passed in is ignored: if a 20-byte request got 24 usable bytes, 24 were added, and
// subtracting 20 would leave 4 behind for good.
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
// Memory from posix_memalign goes back through free as well, so the aligned forms share release.
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
// The nothrow forms run when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { release(memory); }
