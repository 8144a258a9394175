// The keyboard focus and the press of the focused target.
#include "app/window/keyboard.hpp"

#include <utility>

namespace app::window {

std::vector<Target> focus_targets(const view::ScreenView& view) {
    std::vector<Target> targets;
    targets.reserve(view.controls.size() + 1);
    if (view.back.does == view::BackKey::Does::Returns) targets.push_back(Target{{}, true});
    for (const view::ControlView& control : view.controls) targets.push_back(Target{control.object});
    return targets;
}

void KeyboardFocus::show(std::vector<Target> targets, std::optional<std::size_t> focus) {
    targets_ = std::move(targets);
    focus_ = focus && *focus < targets_.size() ? focus : std::nullopt;
    // A control pressed on the old screen is gone and its release harms nothing; the back
    // button stays on the new screen, so its release must not go back from there.
    if (pressed_.back) pressed_ = {};
}

void KeyboardFocus::move(int step) {
    if (targets_.empty() || step == 0) return;
    release(presses_, std::exchange(pressed_, Target{}), false);
    const auto count = static_cast<long long>(targets_.size());
    long long at = focus_ ? static_cast<long long>(*focus_) + step : (step > 0 ? step - 1 : count + step);
    at %= count;
    if (at < 0) at += count;
    focus_ = static_cast<std::size_t>(at);
}

void KeyboardFocus::press_key(bool may_press) {
    if (key_down_) return;
    key_down_ = true;
    if (!may_press || !focus_) return;
    pressed_ = targets_[*focus_];
    press(presses_, pressed_);
}

void KeyboardFocus::release_key() {
    if (!key_down_) return;
    key_down_ = false;
    release(presses_, std::exchange(pressed_, Target{}), true);
}

void KeyboardFocus::cancel() {
    key_down_ = false;
    release(presses_, std::exchange(pressed_, Target{}), false);
}

} // namespace app::window
