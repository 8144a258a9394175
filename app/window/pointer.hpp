// Pointer input in the window: which control a mouse button or a finger presses, and what
// the host is told about it. What a key presses is told the host the same way (keyboard.hpp).
#pragma once

#include <cstdint>
#include <vector>

#include "host/runtime.hpp"
#include "view/press_rule.hpp"

namespace app::window {

/// A point in window pixels.
struct Point {
    float x = 0.0F;
    float y = 0.0F;
};

/// An axis-aligned rectangle in window pixels; it contains its left and top edges only.
struct Rect {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;

    [[nodiscard]] constexpr bool contains(Point p) const noexcept {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    [[nodiscard]] constexpr bool empty() const noexcept { return width <= 0.0F || height <= 0.0F; }
    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

/// What a pointer or a key presses: a control of the screen, or the window's back button.
struct Target {
    host::ObjectId control; ///< null for the back button and for nothing
    bool back = false;      ///< the back button, which does what the back key does

    [[nodiscard]] constexpr bool none() const noexcept { return !back && control.is_null(); }
    friend constexpr bool operator==(const Target&, const Target&) noexcept = default;
};

/// Tells the host that the target is pressed: a control's components hear of it; the back
/// button does nothing until it is let go.
void press(view::PressRule& presses, Target target);
/// Tells the host that the target is let go, and, with `over`, that it was let go over it: a
/// control is then tapped (unless its hold fired, see view::PressRule), and the back button
/// releases the back key, as the key itself would.
void release(view::PressRule& presses, Target target, bool over);

/// Where a control was drawn: the part of its button that could be seen.
struct ControlRect {
    host::ObjectId object; ///< null for the back button
    Rect rect;
    bool back = false;

    [[nodiscard]] constexpr Target target() const noexcept { return Target{object, back}; }
    friend constexpr bool operator==(const ControlRect&, const ControlRect&) noexcept = default;
};

/// One pointer: the mouse, or one finger of one touch device.
struct PointerKey {
    enum class Kind : unsigned char { Mouse, Finger };
    Kind kind = Kind::Mouse;
    std::int64_t device = 0;
    std::int64_t finger = 0;
    friend constexpr bool operator==(const PointerKey&, const PointerKey&) noexcept = default;
};

/// Turns pointer events into the host's press, release and activation of controls.
///
/// A press on a control presses it; lifting that pointer releases the same control, wherever
/// the pointer is then, and activates it only when it is lifted over that control. A pointer
/// that moves further than the drag distance scrolls instead: the control it pressed is
/// released at once and is not activated. Each pointer is followed on its own.
class PointerTracker {
public:
    PointerTracker(view::PressRule& presses, float drag_distance) noexcept
        : presses_(presses), drag_distance_(drag_distance) {}

    /// The controls as they were last drawn; later events are tested against these.
    void set_layout(std::vector<ControlRect> layout) { layout_ = std::move(layout); }
    [[nodiscard]] const std::vector<ControlRect>& layout() const noexcept { return layout_; }

    /// A pointer goes down. `may_press` false: it presses nothing (the window ignores presses
    /// just after a screen change), though it may still drag.
    void down(PointerKey key, Point at, bool may_press = true);
    void move(PointerKey key, Point at);
    void up(PointerKey key, Point at);
    /// Lets go of everything without activating anything: the window lost the pointers.
    void cancel_all();
    /// The screen changed: a pointer on the back button no longer presses it, so that its
    /// release does not go back from the new screen.
    void screen_changed() noexcept;

    /// Whether any pointer is down (on a control, or dragging).
    [[nodiscard]] bool active() const noexcept { return !pointers_.empty(); }
    /// Whether a pointer presses this target now.
    [[nodiscard]] bool pressing(Target target) const noexcept;
    /// The vertical distance dragged since the last call, to scroll the content by.
    [[nodiscard]] float take_scroll() noexcept;

private:
    struct Down {
        PointerKey key;
        Target target; ///< none when the press hit nothing, or once it drags
        Point start;
        Point last;
        bool dragging = false;
    };
    [[nodiscard]] Target target_at(Point at) const noexcept;
    Down* find(PointerKey key) noexcept;
    void forget(PointerKey key);

    view::PressRule& presses_;
    float drag_distance_;
    std::vector<ControlRect> layout_;
    std::vector<Down> pointers_;
    float scroll_ = 0.0F;
};

} // namespace app::window
