// Shaping text: the fonts, the runs, the line breaks, the order of the runs and the glyphs.
//
// [SECTION] Fonts       the faces in fallback order, opened on first need
// [SECTION] Runs        a paragraph cut where the font, the script or the direction changes
// [SECTION] Lines       the greedy fill of lines at UAX #14's break opportunities
// [SECTION] Drawing     a line's runs shaped into one surface
#include "app/window/shaped_text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>
#include <hb.h>
#include <linebreak.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#ifndef SCREENS_SYSTEM_FONTS
#error "SCREENS_SYSTEM_FONTS (the folder of the system's fonts) is set by app/window/CMakeLists.txt"
#endif

namespace app::window {

float text_style_size(TextStyle style) noexcept {
    // At a phone's 160 dpi these are its density-independent pixels.
    switch (style) {
    case TextStyle::Body: return 16.0F;
    case TextStyle::Heading: return 17.0F;
    case TextStyle::Title: return 22.0F;
    }
    return 16.0F;
}

namespace {

// [SECTION] Fonts

/// One face: its files under the fonts' folder, the face in a collection, the package.
struct FaceFile {
    std::string_view regular;
    std::string_view bold; ///< empty when the face has no bold: the regular serves
    long index;            ///< in a font collection (.ttc): Noto Sans CJK SC is the third
    std::string_view package;
    bool needed; ///< the scripts of the example and of most texts: said when missing
    bool bitmap; ///< one size only (the colour emoji): scaled when drawn
};

// Fallback order: the first face that has a code point draws it. Noto Sans first, for Latin,
// Greek and Cyrillic; the scripts that it lacks each from its own Noto face; the symbols;
// the colour emoji (chosen before the others for an emoji shown as one); DejaVu last.
constexpr std::array face_files = {
    // clang-format off
    FaceFile{"truetype/noto/NotoSans-Regular.ttf",           "truetype/noto/NotoSans-Bold.ttf",           0, "fonts-noto-core",        true,  false},
    FaceFile{"truetype/noto/NotoSansArabic-Regular.ttf",     "truetype/noto/NotoSansArabic-Bold.ttf",     0, "fonts-noto-core",        true,  false},
    FaceFile{"truetype/noto/NotoSansHebrew-Regular.ttf",     "truetype/noto/NotoSansHebrew-Bold.ttf",     0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansDevanagari-Regular.ttf", "truetype/noto/NotoSansDevanagari-Bold.ttf", 0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansBengali-Regular.ttf",    "truetype/noto/NotoSansBengali-Bold.ttf",    0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansTamil-Regular.ttf",      "truetype/noto/NotoSansTamil-Bold.ttf",      0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansThai-Regular.ttf",       "truetype/noto/NotoSansThai-Bold.ttf",       0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansGeorgian-Regular.ttf",   "truetype/noto/NotoSansGeorgian-Bold.ttf",   0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansArmenian-Regular.ttf",   "truetype/noto/NotoSansArmenian-Bold.ttf",   0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansEthiopic-Regular.ttf",   "truetype/noto/NotoSansEthiopic-Bold.ttf",   0, "fonts-noto-core",        false, false},
    FaceFile{"opentype/noto/NotoSansCJK-Regular.ttc",        "opentype/noto/NotoSansCJK-Bold.ttc",        2, "fonts-noto-cjk",         true,  false},
    FaceFile{"truetype/noto/NotoSansSymbols-Regular.ttf",    "truetype/noto/NotoSansSymbols-Bold.ttf",    0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansSymbols2-Regular.ttf",   "",                                          0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoSansMath-Regular.ttf",       "",                                          0, "fonts-noto-core",        false, false},
    FaceFile{"truetype/noto/NotoColorEmoji.ttf",             "",                                          0, "fonts-noto-color-emoji", true,  true},
    FaceFile{"truetype/dejavu/DejaVuSans.ttf",               "truetype/dejavu/DejaVuSans-Bold.ttf",       0, "fonts-dejavu-core",      false, false},
    // clang-format on
};
constexpr std::size_t emoji_face = 14;
static_assert(face_files[emoji_face].bitmap, "emoji_face is the colour emoji's row");

// Noto Color Emoji's one size is 109 pixels to the em in a line of 128: its emoji are drawn
// at the same ratio to the text's em.
constexpr float bitmap_line_per_em = 128.0F / 109.0F;

/// Code points shown as emoji unless U+FE0E asks for text: Emoji_Presentation of Unicode's
/// emoji-data.txt, in the blocks below U+1F000 (from there on, nearly all are).
constexpr std::array<std::pair<char32_t, char32_t>, 40> emoji_presentation = {{
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1FAFF},
}};

bool shown_as_emoji(char32_t c, char32_t next) noexcept {
    if (next == 0xFE0E) return false;
    if (next == 0xFE0F || next == 0x20E3) return true;
    return std::any_of(emoji_presentation.begin(), emoji_presentation.end(),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

hb_unicode_funcs_t* unicode() noexcept { return hb_unicode_funcs_get_default(); }

/// A code point that belongs with the one before it: a combining mark, a joiner, a variation
/// selector, an emoji's skin tone or tag.
bool joins_previous(char32_t c) noexcept {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
        (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x20E3)
        return true;
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode(), c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool of_no_script(hb_script_t script) noexcept {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

} // namespace

struct FontSet::Impl {
    struct Opened {
        bool tried = false;
        TTF_Font* font = nullptr;
        float scale = 1.0F;
    };
    std::string folder;
    float scale = 1.0F;
    std::string problem;
    std::array<std::array<Opened, text_style_count>, face_files.size()> faces{};

    [[nodiscard]] std::string path(std::size_t face, TextStyle style) const {
        const FaceFile& file = face_files[face];
        const std::string_view name = style == TextStyle::Body || file.bold.empty() ? file.regular : file.bold;
        return folder + '/' + std::string(name);
    }

    Opened& open(std::size_t face, TextStyle style) {
        Opened& opened = faces[face][static_cast<std::size_t>(style)];
        if (opened.tried) return opened;
        opened.tried = true;
        const float em = text_style_size(style) * scale;
        const int size = std::max(1, static_cast<int>(std::lround(em)));
        opened.font = TTF_OpenFontIndex(path(face, style).c_str(), size, face_files[face].index);
        if (opened.font != nullptr && face_files[face].bitmap) {
            const int height = TTF_FontHeight(opened.font);
            opened.scale = height > 0 ? em * bitmap_line_per_em / static_cast<float>(height) : 1.0F;
        }
        return opened;
    }
};

FontSet::FontSet(float scale, std::string folder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(folder);
    impl_->scale = scale > 0.0F ? scale : 1.0F;
    // SDL2_ttf counts its users since 2.0.18: each TTF_Init has its TTF_Quit.
    if (TTF_Init() != 0) {
        impl_->problem = std::string("the font library could not start: ") + TTF_GetError();
        return;
    }
    std::string missing;
    std::string packages;
    for (std::size_t face = 0; face < face_files.size(); ++face) {
        if (!face_files[face].needed) continue;
        for (const TextStyle style : {TextStyle::Body, TextStyle::Title}) {
            const std::string file = impl_->path(face, style);
            if (readable(file)) continue;
            missing += (missing.empty() ? "" : ", ") + file;
            if (packages.find(face_files[face].package) == std::string::npos)
                packages += (packages.empty() ? "" : " ") + std::string(face_files[face].package);
        }
    }
    if (!missing.empty()) impl_->problem = "cannot read the font files " + missing + " (install " + packages + ")";
}

FontSet::~FontSet() {
    if (impl_->problem.starts_with("the font library")) return;
    for (auto& styles : impl_->faces) {
        for (Impl::Opened& opened : styles) {
            if (opened.font != nullptr) TTF_CloseFont(opened.font);
        }
    }
    TTF_Quit();
}

std::string FontSet::default_folder() { return SCREENS_SYSTEM_FONTS; }
std::string FontSet::problem() const { return impl_->problem; }
std::size_t FontSet::face_count() const noexcept { return face_files.size(); }
std::string FontSet::face_file(std::size_t face) const { return impl_->path(face, TextStyle::Body); }

TTF_Font* FontSet::font(std::size_t face, TextStyle style) const {
    if (face >= face_files.size() || impl_->problem.starts_with("the font library")) return nullptr;
    return impl_->open(face, style).font;
}

float FontSet::face_scale(std::size_t face, TextStyle style) const {
    if (font(face, style) == nullptr) return 1.0F;
    return impl_->open(face, style).scale;
}

std::size_t FontSet::face_for(char32_t c, char32_t next, TextStyle style, std::size_t current) const {
    const auto has = [&](std::size_t face) {
        TTF_Font* const f = font(face, style);
        return f != nullptr && TTF_GlyphIsProvided32(f, c) != 0;
    };
    const bool in_text = current < face_files.size();
    if (in_text && joins_previous(c)) return current;
    if (shown_as_emoji(c, next) && has(emoji_face)) return emoji_face;
    // The colour emoji draw emoji only, not the digits and signs that the font also has.
    if (in_text && current != emoji_face && of_no_script(hb_unicode_script(unicode(), c)) && has(current))
        return current;
    for (std::size_t face = 0; face < face_files.size(); ++face) {
        if (face != emoji_face && has(face)) return face;
    }
    return has(emoji_face) ? emoji_face : 0;
}

namespace {

// [SECTION] Runs

/// A paragraph as code points, with the byte offset of each (and of its end) in the text.
struct Decoded {
    std::vector<FriBidiChar> code_points;
    std::vector<std::uint32_t> offsets;
};

Decoded decode(std::string_view text, std::uint32_t base) {
    Decoded out;
    out.code_points.reserve(text.size());
    out.offsets.reserve(text.size() + 1);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        out.offsets.push_back(base + static_cast<std::uint32_t>(i));
        const unsigned char lead = s[i];
        std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // A broken sequence is one replacement character a byte; the reader lets none through.
        if (!valid) {
            c = 0xFFFD;
            length = 1;
        }
        out.code_points.push_back(c);
        i += length;
    }
    out.offsets.push_back(base + static_cast<std::uint32_t>(n));
    return out;
}

/// Code points [first, last) of one face, script and embedding level.
struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t face = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    FriBidiLevel level = 0;
};

std::array<char, 5> script_tag(hb_script_t script) {
    std::array<char, 5> tag{};
    hb_tag_to_string(hb_script_to_iso15924_tag(of_no_script(script) ? HB_SCRIPT_COMMON : script), tag.data());
    return tag;
}

/// A paragraph ready to be cut into lines.
struct Paragraph {
    Decoded text;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    std::vector<Run> runs;
    std::vector<char> breaks; ///< LINEBREAK_* after each code point
};

Paragraph itemise(std::string_view text, std::uint32_t base, const FontSet& fonts, TextStyle style) {
    Paragraph p;
    p.text = decode(text, base);
    const std::vector<FriBidiChar>& cps = p.text.code_points;
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    p.types.resize(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    p.levels.resize(cps.size());
    fribidi_get_bidi_types(cps.data(), n, p.types.data());
    fribidi_get_bracket_types(cps.data(), n, p.types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON; // from the first strong letter
    if (fribidi_get_par_embedding_levels_ex(p.types.data(), brackets.data(), n, &direction, p.levels.data()) == 0) {
        std::fill(p.levels.begin(), p.levels.end(), FriBidiLevel{0});
        direction = FRIBIDI_PAR_LTR;
    }
    p.direction = direction;

    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        const char32_t next = i + 1 < cps.size() ? cps[i + 1] : 0;
        const std::size_t current = p.runs.empty() ? fonts.face_count() : p.runs.back().face;
        const std::size_t face = fonts.face_for(c, next, style, current);
        const hb_script_t script = hb_unicode_script(unicode(), c);
        Run* run = p.runs.empty() ? nullptr : &p.runs.back();
        const bool same = run != nullptr && run->face == face && run->level == p.levels[i] &&
                          (of_no_script(script) || of_no_script(run->script) || run->script == script);
        if (same) {
            if (of_no_script(run->script)) run->script = script;
            run->last = i + 1;
        } else {
            p.runs.push_back(Run{i, i + 1, face, script, p.levels[i]});
        }
    }
    p.breaks.resize(cps.size());
    static std::once_flag started;
    std::call_once(started, init_linebreak);
    static_assert(sizeof(utf32_t) == sizeof(FriBidiChar));
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(cps.data()), cps.size(), nullptr, p.breaks.data());
    return p;
}

bool is_blank(char32_t c) noexcept { return c == ' ' || c == '\t' || c == 0x3000; }

} // namespace

int TextShaper::measure(std::string_view text, std::uint32_t begin, std::uint32_t end, const GlyphRun& run,
                        TextStyle style) const {
    TTF_Font* const font = fonts_.font(run.face, style);
    if (font == nullptr || begin >= end) return 0;
    TTF_SetFontScriptName(font, run.script.data());
    TTF_SetFontDirection(font, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    const std::string part(text.substr(begin, end - begin));
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, part.c_str(), &width, &height) != 0) return 0;
    return static_cast<int>(std::lround(static_cast<float>(width) * fonts_.face_scale(run.face, style)));
}

int TextShaper::height(std::string_view text, int width, TextStyle style) const {
    TTF_Font* const font = fonts_.font(0, style);
    constexpr std::size_t short_line = 256;
    if (font != nullptr && !text.empty() && text.size() <= short_line) {
        std::array<int, 95>& advances = advances_[static_cast<std::size_t>(style)];
        long sum = 0;
        bool ascii = true;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte > 0x7E) {
                ascii = false;
                break;
            }
            int& advance = advances[byte - 0x20];
            if (advance < 0) {
                int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
                if (TTF_GlyphMetrics32(font, byte, &min_x, &max_x, &min_y, &max_y, &advance) != 0) advance = 0;
            }
            sum += advance;
        }
        // Kerning moves a line of Latin by far less than a tenth: with that much room it is
        // one line, as high as a line of face 0 (no other face draws ASCII).
        if (ascii && sum * 11 / 10 + 2 <= width) return TTF_FontAscent(font) - TTF_FontDescent(font);
    }
    return shape(text, width, style).height;
}

ShapedText TextShaper::shape(std::string_view text, int width, TextStyle style) const {
    ShapedText out;
    width = std::max(width, 1);
    const auto metrics = [&](std::size_t face, int& ascent, int& descent) {
        TTF_Font* const font = fonts_.font(face, style);
        if (font == nullptr) return;
        const float scale = fonts_.face_scale(face, style);
        ascent = std::max(ascent, static_cast<int>(std::lround(static_cast<float>(TTF_FontAscent(font)) * scale)));
        descent = std::max(descent, static_cast<int>(std::lround(static_cast<float>(-TTF_FontDescent(font)) * scale)));
    };
    int plain_ascent = 0;
    int plain_descent = 0;
    metrics(0, plain_ascent, plain_descent);
    if (plain_ascent + plain_descent == 0) plain_ascent = static_cast<int>(std::lround(text_style_size(style)));

    int top = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::size_t end = stop;
        if (end > start && text[end - 1] == '\r') --end;
        const Paragraph p = itemise(text.substr(start, end - start), static_cast<std::uint32_t>(start), fonts_, style);
        const std::vector<FriBidiChar>& cps = p.text.code_points;
        const std::vector<std::uint32_t>& at = p.text.offsets;
        const bool rtl = FRIBIDI_IS_RTL(p.direction);

        const auto glyph_run = [&](const Run& run) {
            GlyphRun g;
            g.face = static_cast<std::uint16_t>(run.face);
            g.rtl = (run.level & 1) != 0;
            g.script = script_tag(run.script);
            return g;
        };
        // The width of code points [a, b), run by run; a whole run is shaped once.
        std::vector<int> run_widths(p.runs.size(), -1);
        const auto part_width = [&](std::size_t r, std::size_t from, std::size_t to) {
            const Run& run = p.runs[r];
            const bool whole = from == run.first && to == run.last;
            if (whole && run_widths[r] >= 0) return run_widths[r];
            const int w = measure(text, at[from], at[to], glyph_run(run), style);
            if (whole) run_widths[r] = w;
            return w;
        };
        const auto span_width = [&](std::size_t a, std::size_t b) {
            int sum = 0;
            for (std::size_t r = 0; r < p.runs.size(); ++r) {
                const std::size_t from = std::max(a, p.runs[r].first);
                const std::size_t to = std::min(b, p.runs[r].last);
                if (from < to) sum += part_width(r, from, to);
            }
            return sum;
        };

        // [SECTION] Lines: [first, last) of code points, trailing blanks left out.
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        const std::size_t n = cps.size();
        if (span_width(0, n) <= width) {
            std::size_t last = n;
            while (last > 0 && is_blank(cps[last - 1]))
                --last;
            cuts.emplace_back(0, last);
        } else {
            std::size_t line_first = 0;
            std::size_t line_last = 0; // the end of what the line shows so far
            int line_width = 0;
            int blanks = 0; // the blanks after line_last, shown only when more follows
            for (std::size_t s = 0; s < n;) {
                std::size_t e = s + 1;
                while (e < n && p.breaks[e - 1] != LINEBREAK_ALLOWBREAK)
                    ++e;
                std::size_t core = e;
                while (core > s && is_blank(cps[core - 1]))
                    --core;
                const int core_width = span_width(s, core);
                const int tail_width = span_width(core, e);
                if (line_last > line_first && line_width + blanks + core_width > width) {
                    cuts.emplace_back(line_first, line_last);
                    line_first = s;
                    line_last = s;
                    line_width = 0;
                    blanks = 0;
                }
                std::size_t piece = s;
                int piece_width = core_width;
                // A word wider than a line by itself: as many letters a line as fit, at least
                // one with its marks.
                // Its rest is measured whole only when it is short; a long one is known to be
                // too wide by the search, which then stops short of its end.
                bool too_wide = piece_width > width;
                while (line_last == line_first && too_wide && core - piece > 1) {
                    std::size_t fit = piece + 1;
                    while (fit < core && joins_previous(cps[fit]))
                        ++fit;
                    // Galloping first, so that a word of thousands of letters is measured a
                    // line's worth at a time, not whole at each step of the search.
                    const auto next_cut = [&](std::size_t cut) {
                        while (cut < core && joins_previous(cps[cut]))
                            ++cut;
                        return std::min(cut, core);
                    };
                    std::size_t low = fit;
                    std::size_t high = core;
                    if (span_width(piece, low) <= width) {
                        for (std::size_t step = 2;; step *= 2) {
                            const std::size_t probe = next_cut(piece + step);
                            if (probe >= core || span_width(piece, probe) > width) {
                                high = std::min(core, probe);
                                break;
                            }
                            low = probe;
                        }
                    }
                    while (low < high) {
                        std::size_t mid = next_cut(low + (high - low + 1) / 2);
                        if (mid <= low || mid > high) break;
                        if (span_width(piece, mid) <= width) {
                            low = mid;
                        } else {
                            high = mid - 1;
                        }
                    }
                    fit = low;
                    if (fit >= core) {
                        piece_width = span_width(piece, core);
                        break;
                    }
                    const std::size_t chunk = fit - piece;
                    cuts.emplace_back(piece, fit);
                    piece = fit;
                    line_first = fit;
                    line_last = fit;
                    piece_width = -1;
                    if (core - piece <= 2 * chunk) {
                        piece_width = span_width(piece, core);
                        too_wide = piece_width > width;
                    }
                }
                if (piece_width < 0) piece_width = span_width(piece, core);
                line_width += blanks + piece_width;
                line_last = core;
                blanks = tail_width;
                s = e;
            }
            if (line_last > line_first || cuts.empty()) cuts.emplace_back(line_first, line_last);
        }

        // Each line's runs in visual order: FriBidi reorders the line's code points, and each
        // run's part comes out whole (its direction within is the shaper's).
        std::vector<FriBidiLevel> levels = p.levels;
        std::vector<FriBidiStrIndex> map(n);
        for (const auto& [first, last] : cuts) {
            TextLine line;
            line.right = rtl;
            line.top = top;
            int ascent = 0;
            int descent = 0;
            if (first < last) {
                for (std::size_t i = first; i < last; ++i)
                    map[i] = static_cast<FriBidiStrIndex>(i);
                // Nought when it fails (no memory): the line stays in logical order.
                if (fribidi_reorder_line(0, p.types.data(), static_cast<FriBidiStrIndex>(last - first),
                                         static_cast<FriBidiStrIndex>(first), p.direction, levels.data(), nullptr,
                                         map.data()) == 0) {
                    for (std::size_t i = first; i < last; ++i)
                        map[i] = static_cast<FriBidiStrIndex>(i);
                }
                std::vector<bool> emitted(p.runs.size(), false);
                std::size_t run_index = 0;
                const auto run_of = [&](std::size_t cp) {
                    while (run_index > 0 && p.runs[run_index].first > cp)
                        --run_index;
                    while (p.runs[run_index].last <= cp)
                        ++run_index;
                    return run_index;
                };
                int x = 0;
                for (std::size_t v = first; v < last; ++v) {
                    const std::size_t r = run_of(static_cast<std::size_t>(map[v]));
                    if (emitted[r]) continue;
                    emitted[r] = true;
                    const Run& run = p.runs[r];
                    GlyphRun g = glyph_run(run);
                    g.begin = at[std::max(first, run.first)];
                    g.end = at[std::min(last, run.last)];
                    g.x = x;
                    g.width = part_width(r, std::max(first, run.first), std::min(last, run.last));
                    x += g.width;
                    metrics(run.face, ascent, descent);
                    line.runs.push_back(g);
                }
                line.width = x;
            }
            if (ascent + descent == 0) {
                ascent = plain_ascent;
                descent = plain_descent;
            }
            line.ascent = ascent;
            line.height = ascent + descent;
            top += line.height;
            out.width = std::max(out.width, line.width);
            out.lines.push_back(std::move(line));
        }
        start = stop + 1;
    }
    out.height = top;
    return out;
}

// [SECTION] Drawing

namespace {

/// The surface scaled to `width` by `height` with linear filtering, halved first while it is
/// more than twice as large so that no pixel is skipped.
SDL_Surface* scaled(SDL_Surface* source, int width, int height) {
    SDL_Surface* current = source;
    while (current->w > 2 * width && current->h > 2 * height) {
        SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, current->w / 2, current->h / 2, 32, SDL_PIXELFORMAT_ARGB8888);
        if (half == nullptr) break;
        SDL_SoftStretchLinear(current, nullptr, half, nullptr);
        if (current != source) SDL_FreeSurface(current);
        current = half;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (out != nullptr) SDL_SoftStretchLinear(current, nullptr, out, nullptr);
    if (current != source) SDL_FreeSurface(current);
    return out;
}

} // namespace

SDL_Surface* TextShaper::render_line(std::string_view text, const ShapedText& shaped, std::size_t index,
                                     TextStyle style, std::uint32_t colour) const {
    if (index >= shaped.lines.size()) return nullptr;
    const TextLine& line = shaped.lines[index];
    if (line.width <= 0 || line.height <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, line.width, line.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    const SDL_Color ink{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 0xFF};
    for (const GlyphRun& run : line.runs) {
        TTF_Font* const font = fonts_.font(run.face, style);
        if (font == nullptr || run.begin >= run.end) continue;
        TTF_SetFontScriptName(font, run.script.data());
        TTF_SetFontDirection(font, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        const std::string part(text.substr(run.begin, run.end - run.begin));
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, part.c_str(), ink);
        if (drawn == nullptr) continue;
        const float scale = fonts_.face_scale(run.face, style);
        int ascent = TTF_FontAscent(font);
        if (scale != 1.0F) {
            SDL_Surface* small = scaled(drawn, run.width, static_cast<int>(std::lround(static_cast<float>(drawn->h) * scale)));
            SDL_FreeSurface(drawn);
            drawn = small;
            ascent = static_cast<int>(std::lround(static_cast<float>(ascent) * scale));
            if (drawn == nullptr) continue;
        }
        // Copied, not blended: the line is clear where nothing is drawn, and blending onto
        // it would darken the edges that the renderer blends again.
        SDL_SetSurfaceBlendMode(drawn, SDL_BLENDMODE_NONE);
        SDL_Rect to{run.x, line.ascent - ascent, drawn->w, drawn->h};
        SDL_BlitSurface(drawn, nullptr, out, &to);
        SDL_FreeSurface(drawn);
    }
    return out;
}

} // namespace app::window
