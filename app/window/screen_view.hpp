// What the window shows of the open screen (its title, its buttons, what the back key does),
// read from the stage and the runtime without drawing anything, by the roles of the classes.
#pragma once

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
    bool kept = false; ///< carried by an object that stays across screens
    bool hold = false; ///< a hold on it does something (its hold loader's `onLongClick` is bound)
    bool link = false; ///< a tap hands an outside link to the system
};

/// How far a hold on a button has come.
struct HoldProgress {
    bool held = false;     ///< a hold on it is under way
    float fraction = 0.0F; ///< from 0 to 1
};

/// What the back key (and the window's back button) does on the screen.
struct BackKey {
    enum class Does : unsigned char { Nothing, Quits, Returns };
    Does does = Does::Nothing;
    std::string_view to; ///< the screen it returns to
};

struct ScreenView {
    std::string_view title;
    std::vector<ButtonView> buttons;
    BackKey back;
};

/// The view of the open screen. A control gets a button when tapping it calls something (an
/// `activate` binding) or holding it does (a bound `onLongClick`); the back handlers and Exit get none, since
/// the back key drives them, and make the back button instead. Kept objects come first. It
/// changes only when the screen's objects do, so the window makes it once a screen.
[[nodiscard]] ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host);

/// The hold on the button's control now: the most advanced of its hold loaders.
[[nodiscard]] HoldProgress hold_progress(const host::Runtime& host, const ButtonView& button);

} // namespace app::window
