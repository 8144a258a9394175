// A wrapped label drawn into a draw list, only as far as it can be seen: a label may be as
// long as a content file allows, and Dear ImGui draws a wrapped text whole.
#pragma once

#include <string_view>

#include "imgui.h"

namespace app::window {

/// Draws `text` as ImDrawList::AddText does with `wrap` as its wrap width, with the same
/// glyphs at the same places inside `clip` (x, y, z, w: left, top, right, bottom) and none
/// outside it. Dear ImGui emits a wrapped text's every glyph below the clip and reserves
/// vertices for the whole of it, and a draw command holds at most 65,536 vertices (a label
/// of 16,384 glyphs fails an assertion that ends the program); here only the lines from the
/// last line start above the clip down to the first one below it reach Dear ImGui, and of
/// those only the glyphs inside the clip make vertices.
void add_wrapped_text(ImDrawList& list, ImFont& font, float size, ImVec2 at, ImU32 colour,
                      std::string_view text, float wrap, const ImVec4& clip);

} // namespace app::window
