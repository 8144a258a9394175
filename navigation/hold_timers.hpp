// The held flags and timers of this thread's hold loaders, side by side, and the loop that steps a run of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace navigation::detail {

/// Where the hold loaders of a thread keep their `pointerDown` and `pointerDownTimer`: flags in
/// one array and timers in another, in blocks of `per_block`, a loader's place taken when it is
/// made and given back when it goes. The lowest free place is taken first, so that the loaders
/// of a screen built in order hold places in that order, their flags side by side: a frame of
/// many held loaders then steps them as one loop over a few kilobytes, not a cache line each.
class HoldTimers {
public:
    static constexpr std::size_t per_block = 1024;

    struct Block {
        bool held[per_block];
        float timer[per_block];
    };
    // timer_beside() goes back from a flag to its block: the flags are the block's first array.
    static_assert(std::is_standard_layout_v<Block> && offsetof(Block, held) == 0);

    constexpr HoldTimers() = default;
    HoldTimers(const HoldTimers&) = delete;
    HoldTimers& operator=(const HoldTimers&) = delete;
    // Trivially destructible, so that reaching this thread's table tests no guard: the blocks
    // are freed by release() when the thread ends, which add_block arranges at the first one.
    ~HoldTimers() = default;
    /// Frees the blocks, unless a place is still taken.
    void release() noexcept;

    /// The lowest free place, its flag down and its timer 0. Inline, as it is a part of making
    /// every hold loader of a screen.
    [[nodiscard]] std::uint32_t take() {
        if (first_word_ == word_count_) add_block();
        std::uint64_t& word = free_[first_word_];
        // Never 0: the first word has a free place (see first_word_).
        const auto place = static_cast<std::uint32_t>(first_word_ * word_bits + static_cast<std::size_t>(__builtin_ctzll(word)));
        word &= word - 1;
        // Once in a word's places, not at every take: the next word with a free place.
        if (word == 0) {
            while (++first_word_ < word_count_ && free_[first_word_] == 0) {}
        }
        return place;
    }
    /// Gives back the place whose flag is `flag` (held(place), which its loader keeps).
    void give(std::uint32_t place, bool& flag) noexcept {
        // A free place reads not held and 0, as a loader starts: it is put so when it is given
        // back held (a loader not held has its timer at 0 already), so that making a loader
        // writes nothing here.
        if (flag) {
            flag = false;
            timer_beside(flag, place) = 0.0F;
        }
        const std::size_t word = place / word_bits;
        free_[word] |= std::uint64_t{1} << (place % word_bits);
        if (word < first_word_) first_word_ = word;
    }

    [[nodiscard]] bool& held(std::uint32_t place) const noexcept {
        return blocks_[place / per_block]->held[place % per_block];
    }
    [[nodiscard]] float& timer(std::uint32_t place) const noexcept {
        return blocks_[place / per_block]->timer[place % per_block];
    }
    /// timer(place), found from the place's flag, held(place), without the table of blocks.
    [[nodiscard]] static float& timer_beside(bool& flag, std::uint32_t place) noexcept {
        const std::size_t i = place % per_block;
        return reinterpret_cast<Block*>(&flag - i)->timer[i];
    }

private:
    static constexpr std::size_t word_bits = 64;
    static constexpr std::size_t words_per_block = per_block / word_bits;

    void add_block();

    Block** blocks_ = nullptr;        // grown by doubling; a place never moves
    std::size_t block_count_ = 0;
    std::size_t block_room_ = 0;
    std::uint64_t* free_ = nullptr;   // a bit a place, set while the place is free
    std::size_t word_count_ = 0;      // of free_ in use: words_per_block a block
    std::size_t first_word_ = 0;      // the lowest word with a free place, word_count_ when none has
};

/// This thread's table.
[[nodiscard]] inline HoldTimers& hold_timers() noexcept {
    constinit thread_local HoldTimers timers;
    return timers;
}

/// The hold step of `count` loaders whose flags are held[0..count) and timers timer[0..count)
/// of one block, in that order: each held one adds the frame time to its timer in single
/// precision; stops before the first whose sum would reach `threshold`, leaving its timer as it
/// was, and returns its index (`count` when none).
inline std::size_t step_held_timers(const bool* held, float* timer, std::size_t count, float frame_time,
                                    float threshold) noexcept {
    // Four loaders at a time, in a vector register: their sums are worked out together and
    // stored together (a loader not held keeps its timer), unless one of them would fire, in
    // which case the loop one by one below takes over from the first of the four. The vector
    // types are the compiler's own extension, which GCC and clang share, so that the loop is
    // vector code at the build's optimisation level on every target.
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
        const auto kept = __builtin_bit_cast(Masks, sum) & on;
        const auto left = __builtin_bit_cast(Masks, was) & ~on;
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
