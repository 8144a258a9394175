// Drawing the open screen with Dear ImGui: the title, the back-key hint and a scrolling
// column of large buttons, one per control.
#pragma once

#include <vector>

#include "app/window/pointer.hpp"
#include "app/window/screen_view.hpp"

struct ImFont;

namespace app::window {

/// Draws screens into the current Dear ImGui frame. Make it after ImGui::CreateContext and
/// before the renderer uploads the font atlas: it adds the fonts and scales the style.
class ScreenPainter {
public:
    explicit ScreenPainter(float scale);

    [[nodiscard]] float scale() const noexcept { return scale_; }

    /// Draws the view into one full-window Dear ImGui window and returns where each button
    /// can be seen, in the order of the view's buttons (those scrolled out of sight left out).
    /// `scroll_by`: pixels dragged since the last frame; `new_screen`: start at the top.
    [[nodiscard]] std::vector<ControlRect> draw(const ScreenView& view, const PointerTracker& pointers,
                                                float scroll_by, bool new_screen);

private:
    float scale_;
    ImFont* body_ = nullptr;
    ImFont* title_ = nullptr;
    float scroll_y_ = 0.0F;
};

} // namespace app::window
