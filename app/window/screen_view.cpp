// Reading the open screen's buttons, what its back key does, and hold progress.
#include "app/window/screen_view.hpp"

#include <algorithm>

namespace app::window {

ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host) {
    ScreenView view;
    view.title = host.current_screen();
    bool quits = false;
    std::string_view back_to;
    for (const content::Control& control : stage.controls(host)) {
        const host::Object* object = host.object(control.object);
        if (object == nullptr) continue;
        // Marked hold only where a hold does something: a hold loader bound through `activate`
        // alone opens on a tap.
        ButtonView button{control.object, control.name, control.label, control.kept, control.holds};
        for (std::size_t i = 0; i < object->component_count(); ++i) {
            const host::ClassInfo* cls = object->component(i).class_info();
            if (cls == nullptr) continue;
            button.link = button.link || cls->role == host::Role::Link;
            quits = quits || cls->role == host::Role::Quit;
            // The first back handler in step order asks first, and the first request wins.
            if (cls->role == host::Role::Back && back_to.empty()) back_to = cls->target;
        }
        button.link = button.link && control.taps;
        if (button.hold || control.taps) view.buttons.push_back(button);
    }
    // When both are there, the quit wins: the host ends the run before it changes the screen.
    // A return to a screen that the content lacks goes nowhere.
    if (quits) {
        view.back.does = BackKey::Does::Quits;
    } else if (!back_to.empty() && stage.has_screen(back_to)) {
        view.back = BackKey{BackKey::Does::Returns, back_to};
    }
    return view;
}

HoldProgress hold_progress(const host::Runtime& host, const ButtonView& button) {
    HoldProgress progress;
    const host::Object* object = host.object(button.object);
    if (object == nullptr || !button.hold) return progress;
    for (std::size_t i = 0; i < object->component_count(); ++i) {
        const host::HoldState state = host::hold_state(object->component(i));
        if (!state.held || !(state.required_time > 0.0F)) continue;
        progress.held = true;
        progress.fraction = std::max(progress.fraction, std::clamp(state.held_time / state.required_time, 0.0F, 1.0F));
    }
    return progress;
}

} // namespace app::window
