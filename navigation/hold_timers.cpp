// The hold loaders' table of flags and timers, and their batched step.
#include "navigation/hold_timers.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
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

// Four loaders at a time, in a vector register: their sums are worked out together and stored
// together (a loader not held keeps its timer), unless one of them would fire, in which case the
// loop one by one below takes over from the first of the four. The vector types are the
// compiler's own extension, which GCC and clang share, so that the loop is vector code at the
// build's optimisation level on every target.
std::size_t step_held_timers(const bool* held, float* timer, std::size_t count, float frame_time,
                             float threshold) noexcept {
    constexpr std::size_t lanes = 4; // 16 bytes: SSE2, NEON and WebAssembly's SIMD alike
    using Floats = float __attribute__((vector_size(lanes * sizeof(float))));
    using Masks = std::int32_t __attribute__((vector_size(lanes * sizeof(float))));
    static_assert(sizeof(bool) == 1 && std::endian::native == std::endian::little);
    const Masks lane_byte = {0xFF, 0xFF << 8, 0xFF << 16, std::int32_t{-0x1000000}};
    const Floats step = {frame_time, frame_time, frame_time, frame_time};
    const Floats limit = {threshold, threshold, threshold, threshold};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        Floats was;
        std::memcpy(&was, timer + i, sizeof was);
        std::int32_t flags = 0;
        std::memcpy(&flags, held + i, lanes);
        const Floats sum = was + step;
        // Lane j is held when byte j of the four flags is.
        const Masks on = ((Masks{} + flags) & lane_byte) != 0;
        const Masks fires = on & ~(sum < limit);
        std::uint64_t any[2];
        std::memcpy(any, &fires, sizeof any);
        if ((any[0] | any[1]) != 0) break;
        const auto kept = std::bit_cast<Masks>(sum) & on;
        const auto left = std::bit_cast<Masks>(was) & ~on;
        const Masks now = kept | left;
        std::memcpy(timer + i, &now, sizeof now);
    }
    for (; i < count; ++i) {
        if (!held[i]) continue;
        const float sum = timer[i] + frame_time;
        if (!(sum < threshold)) return i;
        timer[i] = sum;
    }
    return count;
}

} // namespace navigation::detail
