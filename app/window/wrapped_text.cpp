// A wrapped label, drawn as far as it can be seen.
#include "app/window/wrapped_text.hpp"

#include "imgui_internal.h"

namespace app::window {
namespace {

// Dear ImGui's whole pixels: a cut toward zero (IM_FLOOR).
float whole(float value) noexcept { return static_cast<float>(static_cast<int>(value)); }

} // namespace

void add_wrapped_text(ImDrawList& list, ImFont& font, float size, ImVec2 at, ImU32 colour,
                      std::string_view text, float wrap, const ImVec4& clip) {
    if (text.empty()) return;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const float scale = size / font.FontSize;
    const float line_height = font.FontSize * scale;
    // The walk of ImFont::RenderText, without its glyphs: it starts at whole pixels, measures
    // each line from the unrounded start, breaks a line where the wrap position says (then
    // skips the blanks and one newline after it) and at each newline.
    const bool wrapping = wrap > 0.0F;
    const float line_width = wrap - (whole(at.x) - at.x);
    float y = whole(at.y);
    const char* from = begin; // where the part handed over begins: a line start above the clip
    float from_y = y;
    const char* to = end;
    const char* wrap_at = nullptr;
    for (const char* s = begin; s < end;) {
        if (wrapping) {
            if (wrap_at == nullptr) {
                wrap_at = font.CalcWordWrapPositionA(scale, s, end, line_width);
                if (wrap_at == s) ++wrap_at;
            }
            if (s >= wrap_at) {
                y += line_height;
                wrap_at = nullptr;
                while (s < end && (*s == ' ' || *s == '\t'))
                    ++s;
                if (s < end && *s == '\n') ++s;
                if (y >= clip.w) {
                    to = s;
                    break;
                }
                // After a wrap the walk is as at the start of a text, so the text may begin
                // here, at a place of whole pixels, and be drawn the same.
                if (y <= clip.y && y == whole(y)) {
                    from = s;
                    from_y = y;
                }
                continue;
            }
        }
        unsigned int c = static_cast<unsigned char>(*s);
        if (c < 0x80) {
            ++s;
        } else {
            s += ImTextCharFromUtf8(&c, s, end);
            if (c == 0) break;
        }
        if (c == '\n') {
            y += line_height;
            if (y >= clip.w) {
                to = s;
                break;
            }
        }
    }
    if (from == to) return;
    list.AddText(&font, size, ImVec2(at.x, from == begin ? at.y : from_y), colour, from, to, wrap, &clip);
}

} // namespace app::window
