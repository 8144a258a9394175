// What the window shows of the open screen (its title, its buttons, what the back key does),
// read from the stage and the runtime without drawing anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/stage.hpp"
#include "host/runtime.hpp"

namespace app::window {

/// One button: a control that a pointer can press.
struct ButtonView {
    host::ObjectId object;
    std::string_view name;
    std::string_view label;
    bool kept = false;     ///< carried by an object that stays across screens
    bool hold = false;     ///< opens by a hold, not by a tap
    bool held = false;     ///< a hold on it is under way
    float progress = 0.0F; ///< how far that hold has come, from 0 to 1
};

struct ScreenView {
    std::string_view title;
    std::vector<ButtonView> buttons;
    std::string back_hint; ///< what the back key does on this screen; empty when nothing

    [[nodiscard]] bool any_held() const noexcept;
};

/// The size of the interface, in multiples of Dear ImGui's built-in 13-pixel font, for a
/// display of that many dots per inch: large enough for a finger, 2 on a desktop.
[[nodiscard]] float ui_scale(float dots_per_inch) noexcept;

/// The view of the open screen. A control gets a button when tapping it calls something (an
/// `activate` binding) or when it times a hold; the back handlers and Exit get none, since
/// the back key drives them, and show in the hint instead. Kept objects come first.
[[nodiscard]] ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host);

} // namespace app::window
