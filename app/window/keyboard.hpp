// Keyboard use of the window: a focus that Tab and the arrow keys move among the back button
// and the controls, and Enter or Space pressing the focused one as a finger would.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/window/pointer.hpp"
#include "view/press_rule.hpp"
#include "view/screen_view.hpp"

namespace app::window {

/// The keyboard's targets for a view: the back button (when there is one), then the buttons.
[[nodiscard]] std::vector<Target> focus_targets(const view::ScreenView& view);

/// The keyboard focus and the press of the focused target by Enter or Space.
///
/// Enter or Space going down presses the focused target; coming up lets it go and taps it,
/// so a tap loader opens its screen and a hold loader opens its own once the key has been
/// held for its hold time, timed by the host's frames as a pointer's hold is. Moving the focus
/// while a key holds a target lets go of it without a tap. Key repeats are not presses.
class KeyboardFocus {
public:
    explicit KeyboardFocus(view::PressRule& presses) noexcept : presses_(presses) {}

    /// The targets of a newly shown screen in focus order, and which of them has the focus
    /// (none until a key moves it). A key that holds a control of the old screen goes on
    /// holding nothing new: its release reaches only what it pressed.
    void show(std::vector<Target> targets, std::optional<std::size_t> focus);
    [[nodiscard]] std::optional<std::size_t> focus() const noexcept { return focus_; }
    [[nodiscard]] const std::vector<Target>& targets() const noexcept { return targets_; }

    /// Moves the focus by `step` targets, round the ends; from no focus, forward goes to the
    /// first target and back to the last.
    void move(int step);
    /// Enter or Space went down (not a repeat). `may_press` false: it presses nothing (the
    /// window ignores presses just after a screen change).
    void press_key(bool may_press = true);
    /// Enter or Space came up.
    void release_key();
    /// Lets go of what a key holds without a tap: the window lost the keyboard.
    void cancel();

    /// Whether a key holds a target now.
    [[nodiscard]] bool active() const noexcept { return key_down_; }
    [[nodiscard]] bool pressing(Target target) const noexcept { return !target.none() && pressed_ == target; }

private:
    view::PressRule& presses_;
    std::vector<Target> targets_;
    std::optional<std::size_t> focus_;
    Target pressed_{};
    bool key_down_ = false;
};

} // namespace app::window
