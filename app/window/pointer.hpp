// Pointer input in the window: which control a mouse button or a finger presses, and what
// the host is told about it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/runtime.hpp"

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

/// Where a control was drawn: the part of its button that could be seen.
struct ControlRect {
    host::ObjectId object;
    Rect rect;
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
    PointerTracker(host::Runtime& host, float drag_distance) noexcept
        : host_(host), drag_distance_(drag_distance) {}

    /// The controls as they were last drawn; later events are tested against these.
    void set_layout(std::vector<ControlRect> layout) { layout_ = std::move(layout); }
    [[nodiscard]] const std::vector<ControlRect>& layout() const noexcept { return layout_; }

    void down(PointerKey key, Point at);
    void move(PointerKey key, Point at);
    void up(PointerKey key, Point at);
    /// Lets go of everything without activating anything: the window lost the pointers.
    void cancel_all();

    /// Whether any pointer is down (on a control, or dragging).
    [[nodiscard]] bool active() const noexcept { return !pointers_.empty(); }
    /// Whether a pointer presses this control now.
    [[nodiscard]] bool pressing(host::ObjectId control) const noexcept;
    /// The vertical distance dragged since the last call, to scroll the content by.
    [[nodiscard]] float take_scroll() noexcept;

private:
    struct Down {
        PointerKey key;
        host::ObjectId control; ///< null when the press hit no control, or once it drags
        Point start;
        Point last;
        bool dragging = false;
    };
    [[nodiscard]] host::ObjectId control_at(Point at) const noexcept;
    Down* find(PointerKey key) noexcept;
    void forget(PointerKey key);

    host::Runtime& host_;
    float drag_distance_;
    std::vector<ControlRect> layout_;
    std::vector<Down> pointers_;
    float scroll_ = 0.0F;
};

} // namespace app::window
