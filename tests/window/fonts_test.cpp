// The window's font has a glyph for every code point that the checker calls drawable, so a
// label that checks clean never shows a box or a question mark.
#include <gtest/gtest.h>

#include "app/window/fonts.hpp"
#include "content/glyphs.hpp"
#include "imgui.h"

namespace app::window {
namespace {

TEST(WindowFonts, EveryDrawableCodePointHasAGlyphInBothFonts) {
    ImFontAtlas atlas;
    const Fonts fonts = add_fonts(atlas, 18.0F, 24.0F);
    ASSERT_TRUE(fonts.problem.empty()) << fonts.problem;
    ASSERT_TRUE(atlas.Build());
    for (const ImFont* font : {fonts.body, fonts.title}) {
        int missing = 0;
        for (const content::CodepointRange& range : content::drawable_ranges) {
            for (char32_t c = range.first; c <= range.last; ++c) {
                if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
                if (++missing <= 10) ADD_FAILURE() << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
            }
        }
        EXPECT_EQ(missing, 0);
    }
}

} // namespace
} // namespace app::window
