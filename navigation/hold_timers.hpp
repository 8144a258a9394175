// The held flags and timers of this thread's hold loaders, side by side, and the loop that steps a run of them.
#pragma once

#include <cstddef>
#include <cstdint>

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

    HoldTimers() = default;
    HoldTimers(const HoldTimers&) = delete;
    HoldTimers& operator=(const HoldTimers&) = delete;
    ~HoldTimers();

    /// The lowest free place, its flag down and its timer 0.
    [[nodiscard]] std::uint32_t take();
    void give(std::uint32_t place) noexcept;

    [[nodiscard]] bool& held(std::uint32_t place) const noexcept {
        return blocks_[place / per_block]->held[place % per_block];
    }
    [[nodiscard]] float& timer(std::uint32_t place) const noexcept {
        return blocks_[place / per_block]->timer[place % per_block];
    }

private:
    static constexpr std::size_t word_bits = 64;
    static constexpr std::size_t words_per_block = per_block / word_bits;

    void add_block();

    Block** blocks_ = nullptr;        // grown by doubling; a place never moves
    std::size_t block_count_ = 0;
    std::size_t block_room_ = 0;
    std::uint64_t* free_ = nullptr;   // a bit a place, set while the place is free
    std::size_t first_word_ = 0;      // no free place below this word
    std::size_t taken_ = 0;
};

/// This thread's table.
[[nodiscard]] HoldTimers& hold_timers();

/// A hold loader's place in its thread's table, taken for its life.
class HoldPlace {
public:
    HoldPlace() : place_(hold_timers().take()) {}
    HoldPlace(const HoldPlace&) = delete;
    HoldPlace& operator=(const HoldPlace&) = delete;
    ~HoldPlace() { hold_timers().give(place_); }

    [[nodiscard]] bool& held() const noexcept { return hold_timers().held(place_); }
    [[nodiscard]] float& timer() const noexcept { return hold_timers().timer(place_); }

private:
    std::uint32_t place_;
};

/// The hold step of `count` loaders whose flags are held[0..count) and timers timer[0..count)
/// of one block, in that order: each held one adds the frame time to its timer in single
/// precision; stops before the first whose sum would reach `threshold`, leaving its timer as it
/// was, and returns its index (`count` when none).
[[nodiscard]] std::size_t step_held_timers(const bool* held, float* timer, std::size_t count, float frame_time,
                                           float threshold) noexcept;

} // namespace navigation::detail
