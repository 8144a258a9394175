// The one rule for a press, for every front end that turns a device's input into presses:
// a press just after a screen change is not taken, and a release that ends a press whose
// hold fired does not also tap.
#pragma once

#include <cstdint>
#include <vector>

#include "host/runtime.hpp"

namespace view {

/// A press that begins while a new screen appears was meant for the screen before: the second
/// tap of a double tap, or a second click that the eye has not caught up with. A phone's screen
/// transition swallows it; the front ends ignore it. The two taps of a double tap come up to
/// `double_tap_ms` apart and the first one's screen is shown after the first tap, so a guard of
/// that length after the screen is shown covers every second tap, however quick the first; a
/// press that a person aims at the new screen comes later (it takes longer to see the screen
/// and move to a control on it). Times are milliseconds of the front end's one clock (SDL's
/// event timestamps, the page's event times), which may wrap.
class PressGuard {
public:
    /// The longest time between the two taps of a double tap.
    static constexpr std::uint32_t double_tap_ms = 350;
    /// How long a front end takes to bring in a new screen (its transition): within the guard,
    /// so that nothing pressed while it moves is taken. None where motion is to be reduced.
    static constexpr std::uint32_t transition_ms = 150;
    static constexpr std::uint32_t after_screen_change_ms = double_tap_ms;
    static_assert(transition_ms <= after_screen_change_ms);

    /// A screen was shown at `now`. The first screen of a run follows none: a press on it is
    /// always taken.
    constexpr void screen_shown(std::uint32_t now) noexcept {
        if (!shown_any_) {
            shown_any_ = true;
            return;
        }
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
    /// A new run: its first screen follows none.
    constexpr void restart() noexcept { *this = PressGuard{}; }

private:
    std::uint32_t changed_at_ = 0;
    bool armed_ = false;
    bool shown_any_ = false;
};

/// Presses and releases of controls, as the host hears of them.
///
/// A release over the control it pressed taps it (activates it), except when a hold on that
/// control fired during the press: the hold already did what holding it means, and a tap on
/// top would run the control's tap on the screen that the hold opened. A hold fired when the
/// press reached the host (a frame ran since) and a hold loader of the control no longer
/// times it: a loader clears its hold when it fires, and only a release or a reset, which
/// come through here or not at all, clear it otherwise. A hold whose loader calls nothing
/// (its `onLongClick` is empty) did nothing when it fired, so letting go of it still taps.
class PressRule {
public:
    explicit PressRule(host::Runtime& host) noexcept : host_(host) {}

    /// The control is pressed: its components hear of it at the start of the next frame.
    void press(host::ObjectId control);
    /// A press of the control ends; `over` when it was let go over the control, which taps
    /// it unless its hold fired. Tells whether it tapped.
    bool release(host::ObjectId control, bool over);
    /// Whether a release of the control now would end a press whose hold fired.
    [[nodiscard]] bool hold_fired(host::ObjectId control) const noexcept;
    /// Forgets every press without telling the host: a new run, whose controls are others.
    void clear() noexcept { presses_.clear(); }

    [[nodiscard]] host::Runtime& host() const noexcept { return host_; }

private:
    struct Press {
        host::ObjectId control;
        std::uint64_t frame = 0; ///< the host's frame count when it was pressed
    };
    [[nodiscard]] const Press* find(host::ObjectId control) const noexcept;

    host::Runtime& host_;
    std::vector<Press> presses_; ///< oldest first; a control pressed by two pointers is here twice
};

} // namespace view
