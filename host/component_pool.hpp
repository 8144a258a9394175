// The memory of components: a pool per thread, by size, in slabs, that the next screen's
// components reuse. Taking and giving back are inline: every component of a screen change
// passes through them.
#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace host::detail {

// The sanitizers' builds leave the pool out, so that a component used after its destruction
// is still found there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool pool_components = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool pool_components = false;
#else
inline constexpr bool pool_components = true;
#endif
#else
inline constexpr bool pool_components = true;
#endif

/// Made as a thread-local where a thread's table first takes memory, it releases the table
/// when the thread ends: the table itself stays trivially destructible, so that reaching it
/// tests no guard.
template <class Table, Table& (*reach)() noexcept>
class ReleaseAtThreadExit {
public:
    ReleaseAtThreadExit() = default;
    ReleaseAtThreadExit(const ReleaseAtThreadExit&) = delete;
    ReleaseAtThreadExit& operator=(const ReleaseAtThreadExit&) = delete;
    ~ReleaseAtThreadExit() { reach().release(); }
};

/// Free component memory by size class (16 bytes a class): a freed block holds the next one.
class ComponentPool {
public:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t largest = 512;

    constexpr ComponentPool() = default;
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;
    // Trivially destructible, so that reaching this thread's pool tests no guard: the slabs
    // are freed by release() when the thread ends, which carve arranges at the first slab.
    ~ComponentPool() = default;
    /// Frees the slabs, unless a component is still taken.
    void release() noexcept;

    [[nodiscard]] static bool pooled(std::size_t size) noexcept { return pool_components && size <= largest; }

    void* take(std::size_t size) {
        Block*& head = free_[class_of(size)];
        if (head == nullptr) carve(class_of(size));
        Block* const taken = std::exchange(head, head->next);
        // The next one of this size is taken soon after, in a screen change with the others.
        __builtin_prefetch(head, 1);
        return taken;
    }

    void give(void* memory, std::size_t size) noexcept {
        Block*& head = free_[class_of(size)];
        head = ::new (memory) Block{head};
    }

private:
    struct Block {
        Block* next;
    };
    // Components of one size are made from slabs, one after the other, so that a screen's
    // components lie side by side in memory, in the order they were made.
    // A slab starts on a cache line, so that a component of 64 bytes or a multiple of them
    // starts a line of its own. (A hold loader's flag and timer are not here but in its
    // thread's table of hold timers, side by side with the other loaders'.)
    static constexpr std::align_val_t slab_alignment{64};
    struct alignas(64) Slab {
        Slab* next;
    };
    static constexpr std::size_t first_slab = 16;  // blocks
    static constexpr std::size_t widest_slab = 1024;

    static std::size_t class_of(std::size_t size) noexcept { return (size + granule - 1) / granule; }

    // A new slab for that size class, its blocks on the free list in address order. Each slab
    // is twice the last of its class, up to widest_slab blocks.
    void carve(std::size_t kind);

    std::array<Block*, largest / granule + 1> free_{};
    std::array<std::size_t, largest / granule + 1> slab_blocks_{};
    Slab* slabs_ = nullptr;
    std::size_t carved_ = 0; // blocks in all the slabs: with as many on the free lists, none is taken
};

/// This thread's pool.
[[nodiscard]] inline ComponentPool& component_pool() noexcept {
    constinit thread_local ComponentPool pool;
    return pool;
}

} // namespace host::detail
