// The hold loaders' table of flags and timers: its blocks, made as loaders need them.
#include "navigation/hold_timers.hpp"

#include "host/component_pool.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace navigation::detail {

static_assert(HoldTimers::per_block % 64 == 0);

void HoldTimers::release() noexcept {
    // A loader that outlives the thread (one of a static runtime) keeps its block. Whether one
    // does is read here, once, from the free places, and not counted at every take and give.
    if (std::any_of(free_, free_ + word_count_, [](std::uint64_t word) { return word != ~std::uint64_t{0}; })) return;
    for (std::size_t i = 0; i < block_count_; ++i) delete blocks_[i];
    delete[] std::exchange(blocks_, nullptr);
    delete[] std::exchange(free_, nullptr);
    block_count_ = block_room_ = word_count_ = first_word_ = 0;
}

void HoldTimers::add_block() {
    [[maybe_unused]] thread_local const host::detail::ReleaseAtThreadExit<HoldTimers, hold_timers> at_exit;
    if (block_count_ == block_room_) {
        const std::size_t room = block_room_ == 0 ? 4 : block_room_ * 2;
        // Made whole before anything changes, so that running out of memory leaves the table as it was.
        auto blocks = std::make_unique<Block*[]>(room);
        auto free = std::make_unique<std::uint64_t[]>(room * words_per_block);
        std::copy_n(blocks_, block_count_, blocks.get());
        std::copy_n(free_, block_count_ * words_per_block, free.get());
        delete[] std::exchange(blocks_, blocks.release());
        delete[] std::exchange(free_, free.release());
        block_room_ = room;
    }
    blocks_[block_count_] = new Block{};
    std::fill_n(free_ + block_count_ * words_per_block, words_per_block, ~std::uint64_t{0});
    ++block_count_;
    word_count_ = block_count_ * words_per_block;
}

} // namespace navigation::detail
