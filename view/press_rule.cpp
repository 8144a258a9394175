// Presses and releases of controls, and whether a release taps.
#include "view/press_rule.hpp"

#include <algorithm>

#include "host/class_registry.hpp"

namespace view {

const PressRule::Press* PressRule::find(host::ObjectId control) const noexcept {
    const auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.control == control; });
    return it == presses_.end() ? nullptr : &*it;
}

void PressRule::press(host::ObjectId control) {
    // Presses of controls that are gone are kept by no one: the list stays as short as the
    // number of fingers down.
    std::erase_if(presses_, [&](const Press& p) { return !host_.is_live(p.control); });
    presses_.push_back(Press{control, host_.frame()});
    host_.press(control);
}

bool PressRule::hold_fired(host::ObjectId control) const noexcept {
    const Press* press = find(control);
    const host::Object* object = host_.object(control);
    if (press == nullptr || object == nullptr || host_.frame() == press->frame) return false;
    for (std::size_t i = 0; i < object->component_count(); ++i) {
        host::Component& component = object->component(i);
        const host::ClassInfo* cls = component.class_info();
        if (cls == nullptr || cls->role != host::Role::Hold || cls->long_click == nullptr) continue;
        // A hold bound to nothing did nothing when it fired: letting go of it is still a tap.
        if (!host::hold_state(component).held && !cls->long_click(component)->empty()) return true;
    }
    return false;
}

bool PressRule::release(host::ObjectId control, bool over) {
    const bool fired = hold_fired(control);
    if (const Press* press = find(control); press != nullptr) presses_.erase(presses_.begin() + (press - presses_.data()));
    host_.release(control);
    const bool taps = over && !fired;
    if (taps) host_.activate(control);
    return taps;
}

} // namespace view
