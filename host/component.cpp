// The component pool's slabs: made as a size class runs out, freed with the thread's pool.
#include "host/component_pool.hpp"

#include <algorithm>

namespace host::detail {

void ComponentPool::release() noexcept {
    // A component that outlives the thread (one of a static runtime) keeps its slab. Whether one
    // does is read here, once, from the free lists, and not counted at every take and give.
    std::size_t free = 0;
    for (const Block* head : free_) {
        for (; head != nullptr; head = head->next) ++free;
    }
    if (free != carved_) return;
    while (slabs_ != nullptr) ::operator delete(std::exchange(slabs_, slabs_->next), slab_alignment);
    free_ = {};
    slab_blocks_ = {};
    carved_ = 0;
}

void ComponentPool::carve(std::size_t kind) {
    [[maybe_unused]] thread_local const ReleaseAtThreadExit<ComponentPool, component_pool> at_exit;
    const std::size_t block = kind * granule;
    std::size_t& blocks = slab_blocks_[kind];
    blocks = blocks == 0 ? first_slab : std::min(blocks * 2, widest_slab);
    auto* slab = static_cast<Slab*>(::operator new(sizeof(Slab) + blocks * block, slab_alignment));
    slab->next = slabs_;
    slabs_ = slab;
    auto* first = reinterpret_cast<std::byte*>(slab + 1);
    Block*& head = free_[kind];
    for (std::size_t i = blocks; i-- > 0;) head = ::new (first + i * block) Block{head};
    carved_ += blocks;
}

} // namespace host::detail
