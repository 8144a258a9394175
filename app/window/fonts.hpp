// The window's fonts: Debian's DejaVu Sans, with the glyphs of the drawable ranges that the
// checker also knows (content/glyphs.hpp).
#pragma once

#include <string>
#include <vector>

#include "imgui.h"

namespace app::window {

/// Dear ImGui's glyph ranges for content::drawable_ranges, ending in 0 as it wants them.
[[nodiscard]] const std::vector<ImWchar>& glyph_ranges();

struct Fonts {
    ImFont* body = nullptr;
    ImFont* title = nullptr;
    /// Empty when the font files were loaded; else why not, and the fonts are Dear ImGui's
    /// own, which draw only ASCII.
    std::string problem;
};

/// The body and title fonts in their sizes (in pixels) added to the atlas.
[[nodiscard]] Fonts add_fonts(ImFontAtlas& atlas, float body_size, float title_size);

/// The files the fonts come from, as the build found them.
[[nodiscard]] const char* body_font_file() noexcept;
[[nodiscard]] const char* title_font_file() noexcept;

} // namespace app::window
