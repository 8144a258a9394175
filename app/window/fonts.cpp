// Loading the window's fonts into Dear ImGui's atlas.
#include "app/window/fonts.hpp"

#include <cstdio>
#include <limits>

#include "content/glyphs.hpp"

#ifndef SCREENS_FONT_BODY
#error "SCREENS_FONT_BODY (the body font file) is set by app/window/CMakeLists.txt"
#endif
#ifndef SCREENS_FONT_TITLE
#error "SCREENS_FONT_TITLE (the title font file) is set by app/window/CMakeLists.txt"
#endif

namespace app::window {

// Loads a body and a title font into a Dear ImGui atlas, both with the glyphs of
// content::drawable_ranges. add_fonts tries the two files, adds them with one shared config, and
// on failure records a problem text and uses Dear ImGui's built-in font at the same two sizes
// instead. The assertion looks at the last range alone, which covers the others as long as the
// table ascends.
static_assert(content::drawable_ranges.back().last <= std::numeric_limits<ImWchar>::max(),
              "a drawable range lies beyond what this Dear ImGui's ImWchar holds");

const std::vector<ImWchar>& glyph_ranges() {
    // Static because the atlas keeps the pointer that add_fonts passes and reads the ranges when
    // it is built, after that call has returned.
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> list;
        for (const content::CodepointRange& range : content::drawable_ranges) {
            list.push_back(static_cast<ImWchar>(range.first));
            list.push_back(static_cast<ImWchar>(range.last));
        }
        list.push_back(0);
        return list;
    }();
    return ranges;
}

const char* body_font_file() noexcept { return SCREENS_FONT_BODY; }
const char* title_font_file() noexcept { return SCREENS_FONT_TITLE; }

namespace {

bool readable(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

} // namespace

Fonts add_fonts(ImFontAtlas& atlas, float body_size, float title_size) {
    Fonts fonts;
    // Dear ImGui aborts on a font file that it cannot open, so each is tried first.
    for (const char* path : {body_font_file(), title_font_file()}) {
        // The loop goes on after a failure, so when neither file can be read the text names the
        // title font.
        if (!readable(path)) fonts.problem = std::string("cannot read the font file ") + path;
    }
    if (fonts.problem.empty()) {
        ImFontConfig config;
        // Finer edges for small sizes; the atlas stays a few MB at the largest scale.
        config.OversampleH = 2;
        config.OversampleV = 1;
        fonts.body = atlas.AddFontFromFileTTF(body_font_file(), body_size, &config, glyph_ranges().data());
        fonts.title = atlas.AddFontFromFileTTF(title_font_file(), title_size, &config, glyph_ranges().data());
        if (fonts.body != nullptr && fonts.title != nullptr) return fonts;
        fonts.problem = "the font files could not be loaded";
        // One of the two may have been added before the other failed; clearing drops it, and both
        // pointers are set anew below.
        atlas.Clear();
    }
    ImFontConfig body;
    body.SizePixels = body_size;
    fonts.body = atlas.AddFontDefault(&body);
    ImFontConfig title;
    title.SizePixels = title_size;
    fonts.title = atlas.AddFontDefault(&title);
    return fonts;
}

} // namespace app::window
