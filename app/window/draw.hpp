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

#include <memory>

#include "app/window/keyboard.hpp"
#include "app/window/layout.hpp"
#include "app/window/picture_cache.hpp"
#include "app/window/pointer.hpp"
#include "app/window/shaped_text.hpp"
#include "imgui.h"
#include "view/screen_view.hpp"

struct SDL_Renderer;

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
    const PictureCache* picture_cache = nullptr; ///< the decoded pictures; none: all are boxes
};

/// A text, a heading or a picture that the frame drew, for --layout: its item in the view.
struct MaterialRect {
    std::string_view kind; ///< "text", "heading" or "picture"
    std::size_t item = 0;
    Rect rect;
    friend bool operator==(const MaterialRect&, const MaterialRect&) = default;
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
    std::vector<MaterialRect> material; ///< the texts, headings and pictures in sight
};

class TextShaper;
class TextCache;

/// Draws screens into the current Dear ImGui frame. Make it after ImGui::CreateContext and
/// before the renderer uploads the font atlas: it adds the fonts and scales the style. The
/// screen's own texts are shaped (every script, in Noto) into textures of `renderer`.
class ScreenPainter {
public:
    ScreenPainter(float scale, SDL_Renderer* renderer);
    ~ScreenPainter();

    [[nodiscard]] float scale() const noexcept { return scale_; }
    /// Empty when the window's own fonts were loaded; else why they were not.
    [[nodiscard]] const std::string& font_problem() const noexcept { return font_problem_; }

    /// Draws the frame into one full-window Dear ImGui window.
    [[nodiscard]] FrameOutput draw(const FrameInput& in);
    /// After the frame was rendered.
    void end_frame();
    /// The renderer lost its textures.
    void drop_textures();

private:
    void measure(const view::ScreenView& view, float width);
    [[nodiscard]] float indent(const view::Item& item) const noexcept;
    /// A text in the window's flow, as wide as the window: the title, a line under it.
    void placed_text(ImDrawList& list, std::string_view words, TextStyle style, ImU32 colour);
    /// A picture from the cache in `size` at `min`: a box while it is decoded, a box with its
    /// words when it broke after the check.
    void draw_picture(ImDrawList& list, const PictureCache* pictures, const view::PictureView& picture, ImVec2 min,
                      ImVec2 size, const ImVec4& clip);

    float scale_;
    ImFont* body_ = nullptr;
    ImFont* title_ = nullptr;
    std::string font_problem_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<TextShaper> shaper_;
    std::unique_ptr<TextCache> texts_;
    Column column_;
    std::uint64_t measured_version_ = ~std::uint64_t{0};
    float measured_width_ = -1.0F;
    float scroll_y_ = 0.0F;
};

} // namespace app::window
