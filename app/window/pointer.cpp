// Pointer input in the window: hit tests, presses, releases, activations and drags.
#include "app/window/pointer.hpp"

#include <algorithm>
#include <utility>

#include "navigation/loader_bases.hpp"

namespace app::window {

void press(view::PressRule& presses, Target target) {
    if (!target.control.is_null()) presses.press(target.control);
}

void release(view::PressRule& presses, Target target, bool over) {
    if (target.back) {
        if (over) presses.host().release_key(navigation::back_key);
        return;
    }
    if (!target.control.is_null()) (void)presses.release(target.control, over);
}

Target PointerTracker::target_at(Point at) const noexcept {
    for (const ControlRect& control : layout_) {
        if (control.rect.contains(at)) return control.target();
    }
    return {};
}

PointerTracker::Down* PointerTracker::find(PointerKey key) noexcept {
    const auto it =
        std::find_if(pointers_.begin(), pointers_.end(), [&](const Down& d) { return d.key == key; });
    return it == pointers_.end() ? nullptr : &*it;
}

void PointerTracker::forget(PointerKey key) {
    std::erase_if(pointers_, [&](const Down& d) { return d.key == key; });
}

void PointerTracker::down(PointerKey key, Point at, bool may_press) {
    // A second press of a pointer that is down means that its release was lost: let go of
    // what it pressed, without an activation, before the new press.
    if (const Down* lost = find(key); lost != nullptr) {
        release(presses_, lost->target, false);
        forget(key);
    }
    const Target target = may_press ? target_at(at) : Target{};
    press(presses_, target);
    pointers_.push_back(Down{key, target, at, at, false});
}

void PointerTracker::move(PointerKey key, Point at) {
    Down* down = find(key);
    if (down == nullptr) return;
    if (!down->dragging) {
        const float dx = at.x - down->start.x;
        const float dy = at.y - down->start.y;
        if (dx * dx + dy * dy <= drag_distance_ * drag_distance_) return;
        down->dragging = true;
        // The user is scrolling, not pressing: a hold must not go on under a moving finger.
        release(presses_, down->target, false);
        down->target = {};
    }
    scroll_ += at.y - down->last.y;
    down->last = at;
}

void PointerTracker::up(PointerKey key, Point at) {
    Down* down = find(key);
    if (down == nullptr) return;
    const Target target = down->target;
    forget(key);
    if (target.none()) return;
    release(presses_, target, target_at(at) == target);
}

void PointerTracker::cancel_all() {
    for (const Down& down : pointers_) release(presses_, down.target, false);
    pointers_.clear();
}

void PointerTracker::screen_changed() noexcept {
    for (Down& down : pointers_) {
        if (down.target.back) down.target = {};
    }
}

bool PointerTracker::pressing(Target target) const noexcept {
    return !target.none() &&
           std::any_of(pointers_.begin(), pointers_.end(), [&](const Down& d) { return d.target == target; });
}

float PointerTracker::take_scroll() noexcept { return std::exchange(scroll_, 0.0F); }

} // namespace app::window
