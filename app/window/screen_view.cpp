// Reading the open screen's buttons, hold progress and back-key hint.
#include "app/window/screen_view.hpp"

#include <algorithm>
#include <cmath>

#include "host/class_registry.hpp"

namespace app::window {

float ui_scale(float dots_per_inch) noexcept {
    constexpr float desktop = 2.0F;
    constexpr float largest = 8.0F;
    // Whole steps keep the pixel font crisp; 80 dpi per step gives a phone (about 400 dpi)
    // a scale of 5, which makes a button about 9 mm high.
    if (!(dots_per_inch > 0.0F) || dots_per_inch > 10000.0F) return desktop;
    return std::clamp(std::round(dots_per_inch / 80.0F), desktop, largest);
}

bool ScreenView::any_held() const noexcept {
    return std::any_of(buttons.begin(), buttons.end(), [](const ButtonView& b) { return b.held; });
}

ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host) {
    ScreenView view;
    view.title = host.current_screen();
    bool quits = false;
    std::string_view back_to;
    for (const content::Control& control : stage.controls(host)) {
        const host::Object* object = host.object(control.object);
        if (object == nullptr) continue;
        ButtonView button{control.object, control.name, control.label, control.kept};
        for (std::size_t i = 0; i < object->component_count(); ++i) {
            const host::Component& component = object->component(i);
            const host::ClassInfo* cls = component.class_info();
            if (cls == nullptr) continue;
            if (cls->role == host::Role::Hold) {
                button.hold = true;
                const host::HoldState state = host::hold_state(component);
                if (state.held && state.required_time > 0.0F) {
                    button.held = true;
                    button.progress = std::max(button.progress,
                                               std::clamp(state.held_time / state.required_time, 0.0F, 1.0F));
                }
            }
            quits = quits || cls->role == host::Role::Quit;
            if (cls->role == host::Role::Back && back_to.empty()) back_to = cls->target;
        }
        if (button.hold || !object->on_activate().empty()) view.buttons.push_back(button);
    }
    // When both are there, the quit wins: the host ends the run before it changes the screen.
    if (quits) {
        view.back_hint = "Esc / back key: quit";
    } else if (!back_to.empty()) {
        view.back_hint = "Esc / back key: back to " + std::string(back_to);
    }
    return view;
}

} // namespace app::window
