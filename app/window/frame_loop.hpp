// The window's frame clock and the rule for when the loop may sleep instead of drawing.
#pragma once

#include <cstdint>

namespace app::window {

/// Frame times from a high-resolution counter, as the float32 seconds that the host runs on.
class FrameClock {
public:
    explicit constexpr FrameClock(std::uint64_t ticks_per_second) noexcept
        : ticks_per_second_(ticks_per_second == 0 ? 1 : ticks_per_second) {}

    /// The next frame counts from `now`: after the loop has slept, the sleep is no frame time.
    constexpr void reset(std::uint64_t now) noexcept { last_ = now; }

    /// The time from the previous frame (or the reset) to `now`; 0 if the counter went back.
    [[nodiscard]] constexpr float tick(std::uint64_t now) noexcept {
        const std::uint64_t elapsed = now > last_ ? now - last_ : 0;
        last_ = now;
        // Through double: a count of nanoseconds does not fit a float's 24 bits.
        return static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(ticks_per_second_));
    }

private:
    std::uint64_t ticks_per_second_;
    std::uint64_t last_ = 0;
};

/// Whether the loop may wait for input. Dear ImGui needs a few frames after an input to
/// settle what is hovered and active, so every input buys that many frames.
class IdleGate {
public:
    static constexpr int settle_frames = 3;

    constexpr void input_arrived() noexcept { owed_ = settle_frames; }
    constexpr void frame_drawn() noexcept {
        if (owed_ > 0) --owed_;
    }
    /// `busy`: something is held or moving, so frames must keep coming.
    [[nodiscard]] constexpr bool may_wait(bool busy) const noexcept { return !busy && owed_ == 0; }

private:
    int owed_ = settle_frames;
};

} // namespace app::window
