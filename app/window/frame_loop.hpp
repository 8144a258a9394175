// The window's frame clock, the rule for when the loop may sleep instead of drawing, and the
// short time after a screen change in which a press is not taken.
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

/// A press that begins just after the screen changed was meant for the screen before: the
/// second click of a double click, or a second tap that the eye has not caught up with. A
/// phone's screen transition swallows it; the window ignores it. Times are in milliseconds of
/// one clock (SDL's event timestamps), which may wrap.
class PressGuard {
public:
    static constexpr std::uint32_t after_screen_change_ms = 100;

    /// The new screen was shown at `now`.
    constexpr void screen_changed(std::uint32_t now) noexcept {
        changed_at_ = now;
        armed_ = true;
    }
    /// Whether a press that began at `at` is taken: not when it began before the new screen
    /// was shown or within the guard's time after it.
    [[nodiscard]] constexpr bool allows(std::uint32_t at) const noexcept {
        if (!armed_) return true;
        // Signed, so that a press stamped a little before the change counts as before it.
        const auto since = static_cast<std::int32_t>(at - changed_at_);
        return since >= static_cast<std::int32_t>(after_screen_change_ms);
    }

private:
    std::uint32_t changed_at_ = 0;
    bool armed_ = false;
};

} // namespace app::window
