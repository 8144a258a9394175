// The memory of components: a pool per thread, by size, in slabs, that the next screen's components reuse.
#include "host/component.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace host {
namespace {

// Free component memory by size class (16 bytes a class): a freed block holds the next one.
// The sanitizers' builds leave it out, so that a component used after its destruction is
// still found there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pool_components = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pool_components = false;
#else
constexpr bool pool_components = true;
#endif
#else
constexpr bool pool_components = true;
#endif

class ComponentPool {
public:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t largest = 512;

    ComponentPool() = default;
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;
    ~ComponentPool() {
        // A component that outlives the thread's pool (one of a static runtime) keeps its slab.
        if (taken_ != 0) return;
        while (slabs_ != nullptr) ::operator delete(std::exchange(slabs_, slabs_->next), slab_alignment);
    }

    [[nodiscard]] static bool pooled(std::size_t size) noexcept { return pool_components && size <= largest; }

    void* take(std::size_t size) {
        const std::size_t kind = class_of(size);
        Block*& head = free_[kind];
        if (head == nullptr) carve(kind);
        ++taken_;
        return std::exchange(head, head->next);
    }

    void give(void* memory, std::size_t size) noexcept {
        Block*& head = free_[class_of(size)];
        head = ::new (memory) Block{head};
        --taken_;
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
    void carve(std::size_t kind) {
        const std::size_t block = kind * granule;
        std::size_t& blocks = slab_blocks_[kind];
        blocks = blocks == 0 ? first_slab : std::min(blocks * 2, widest_slab);
        auto* slab = static_cast<Slab*>(::operator new(sizeof(Slab) + blocks * block, slab_alignment));
        slab->next = slabs_;
        slabs_ = slab;
        auto* first = reinterpret_cast<std::byte*>(slab + 1);
        Block*& head = free_[kind];
        for (std::size_t i = blocks; i-- > 0;) head = ::new (first + i * block) Block{head};
    }

    std::array<Block*, largest / granule + 1> free_{};
    std::array<std::size_t, largest / granule + 1> slab_blocks_{};
    Slab* slabs_ = nullptr;
    std::size_t taken_ = 0;
};

ComponentPool& component_pool() {
    thread_local ComponentPool pool;
    return pool;
}

} // namespace

void* Component::operator new(std::size_t size) {
    return ComponentPool::pooled(size) ? component_pool().take(size) : ::operator new(size);
}

void Component::operator delete(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    if (ComponentPool::pooled(size)) {
        component_pool().give(memory, size);
    } else {
        ::operator delete(memory);
    }
}

} // namespace host
