// Pointer input in the window: hit tests, presses, releases, activations and drags.
#include "app/window/pointer.hpp"

#include <algorithm>
#include <utility>

namespace app::window {

host::ObjectId PointerTracker::control_at(Point at) const noexcept {
    for (const ControlRect& control : layout_) {
        if (control.rect.contains(at)) return control.object;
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

void PointerTracker::down(PointerKey key, Point at) {
    // A second press of a pointer that is down means that its release was lost: let go of
    // what it pressed, without an activation, before the new press.
    if (const Down* lost = find(key); lost != nullptr) {
        if (!lost->control.is_null()) host_.release(lost->control);
        forget(key);
    }
    const host::ObjectId control = control_at(at);
    if (!control.is_null()) host_.press(control);
    pointers_.push_back(Down{key, control, at, at, false});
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
        if (!down->control.is_null()) host_.release(down->control);
        down->control = {};
    }
    scroll_ += at.y - down->last.y;
    down->last = at;
}

void PointerTracker::up(PointerKey key, Point at) {
    Down* down = find(key);
    if (down == nullptr) return;
    const host::ObjectId control = down->control;
    forget(key);
    if (control.is_null()) return;
    host_.release(control);
    if (control_at(at) == control) host_.activate(control);
}

void PointerTracker::cancel_all() {
    for (const Down& down : pointers_) {
        if (!down.control.is_null()) host_.release(down.control);
    }
    pointers_.clear();
}

bool PointerTracker::pressing(host::ObjectId control) const noexcept {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [&](const Down& d) { return d.control == control; });
}

float PointerTracker::take_scroll() noexcept { return std::exchange(scroll_, 0.0F); }

} // namespace app::window
