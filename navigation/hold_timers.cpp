// The hold loaders' table of flags and timers, and their batched step.
#include "navigation/hold_timers.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace navigation::detail {

static_assert(HoldTimers::per_block % 64 == 0);

HoldTimers::~HoldTimers() {
    // A loader that outlives the thread's table (one of a static runtime) keeps its block.
    if (taken_ != 0) return;
    for (std::size_t i = 0; i < block_count_; ++i) delete blocks_[i];
    delete[] blocks_;
    delete[] free_;
}

void HoldTimers::add_block() {
    if (block_count_ == block_room_) {
        const std::size_t room = block_room_ == 0 ? 4 : block_room_ * 2;
        auto* blocks = new Block*[room];
        auto* free = new std::uint64_t[room * words_per_block];
        std::copy_n(blocks_, block_count_, blocks);
        std::copy_n(free_, block_count_ * words_per_block, free);
        delete[] std::exchange(blocks_, blocks);
        delete[] std::exchange(free_, free);
        block_room_ = room;
    }
    blocks_[block_count_] = new Block;
    std::fill_n(free_ + block_count_ * words_per_block, words_per_block, ~std::uint64_t{0});
    ++block_count_;
}

std::uint32_t HoldTimers::take() {
    const std::size_t words = block_count_ * words_per_block;
    while (first_word_ < words && free_[first_word_] == 0) ++first_word_;
    if (first_word_ == words) add_block();
    std::uint64_t& word = free_[first_word_];
    const auto bit = static_cast<std::size_t>(std::countr_zero(word));
    word &= word - 1;
    ++taken_;
    const auto place = static_cast<std::uint32_t>(first_word_ * word_bits + bit);
    held(place) = false;
    timer(place) = 0.0F;
    return place;
}

void HoldTimers::give(std::uint32_t place) noexcept {
    const std::size_t word = place / word_bits;
    free_[word] |= std::uint64_t{1} << (place % word_bits);
    first_word_ = std::min(first_word_, word);
    --taken_;
}

HoldTimers& hold_timers() {
    thread_local HoldTimers timers;
    return timers;
}

} // namespace navigation::detail
