// Drawing the open screen's view with Dear ImGui: the top bar (the back button and the
// title), a scrolling column of its items (paragraphs, pictures, headings and a large button
// per control), a note when the back key leads nowhere, and a notice about a link that could
// not be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/keyboard.hpp"
#include "app/window/layout.hpp"
#include "app/window/pointer.hpp"
#include "view/screen_view.hpp"

struct ImFont;

namespace app::window {

/// What one frame draws, and what came in since the last one.
struct FrameInput {
    const view::ScreenView& view;
    std::uint64_t view_version; ///< changes whenever the view is made anew
    const host::Runtime& host;
    const PointerTracker& pointers;
    const KeyboardFocus& keys;
    float drag = 0.0F;               ///< pixels dragged since the last frame, to scroll by
    std::optional<float> scroll_to;  ///< a newly shown screen: scroll to where it was left
    bool show_focus = false;         ///< the keyboard moved the focus: scroll it into sight
    bool focus_ring = true;          ///< the focus is drawn (the keyboard, not a pointer, was used last)
    std::string_view failed_link;    ///< a link that the system could not open, to say so
    bool no_way_back = false;        ///< the back key was pressed on a screen where it does nothing
};

/// What the frame drew.
struct FrameOutput {
    std::vector<ControlRect> drawn;  ///< where each target can be seen; the back button first
    std::vector<std::size_t> rows;   ///< for each of `drawn`, its control in the view, or npos
    float scroll = 0.0F;             ///< where the column is scrolled to now
    bool any_held = false;           ///< a button in sight shows a hold under way
    Rect notice;                     ///< where the notice about a link is; empty when none
    Rect no_way_back;                ///< where the note that the screen has no way back is; empty when none
    bool close_notice = false;       ///< the notice's Close was clicked
    bool copy_link = false;          ///< the notice's Copy link was clicked
};

/// Draws screens into the current Dear ImGui frame. Make it after ImGui::CreateContext and
/// before the renderer uploads the font atlas: it adds the fonts and scales the style.
class ScreenPainter {
public:
    explicit ScreenPainter(float scale);

    [[nodiscard]] float scale() const noexcept { return scale_; }
    /// Empty when the window's own fonts were loaded; else why they were not.
    [[nodiscard]] const std::string& font_problem() const noexcept { return font_problem_; }

    /// Draws the frame into one full-window Dear ImGui window.
    [[nodiscard]] FrameOutput draw(const FrameInput& in);

private:
    void measure(const view::ScreenView& view, float width);
    [[nodiscard]] float indent(const view::Item& item) const noexcept;

    float scale_;
    ImFont* body_ = nullptr;
    ImFont* title_ = nullptr;
    std::string font_problem_;
    Column column_;
    std::uint64_t measured_version_ = ~std::uint64_t{0};
    float measured_width_ = -1.0F;
    float scroll_y_ = 0.0F;
};

} // namespace app::window
