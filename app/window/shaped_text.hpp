// Text in every script, laid out to a width: the fonts (Debian's Noto, each script from the
// font that has its glyphs), the runs of one font, script and direction, the line breaks
// (libunibreak, UAX #14), the order of the runs on a line (FriBidi) and the shaped glyphs
// (SDL2_ttf over HarfBuzz). Drawing into a renderer is text_cache's; nothing here needs a
// display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct _TTF_Font;

namespace app::window {

/// What a text is on the screen; each has its own size and weight.
enum class TextStyle : unsigned char { Body, Heading, Title };
inline constexpr std::size_t text_style_count = 3;

/// The em size in pixels of each style at scale 1.
[[nodiscard]] float text_style_size(TextStyle style) noexcept;

/// A part of a line in one font, script and direction: `begin` to `end` are byte offsets
/// into the text, `x` is where it starts on the line (pixels from the line's left).
struct GlyphRun {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint16_t face = 0;       ///< the font, in FontSet's order
    bool rtl = false;             ///< shaped right to left
    std::array<char, 5> script{}; ///< its ISO 15924 tag ("Latn", "Arab"), for the shaper
    int x = 0;
    int width = 0;
};

/// One line: its runs from left to right.
struct TextLine {
    std::vector<GlyphRun> runs;
    int width = 0;
    int top = 0;    ///< from the top of the text
    int ascent = 0; ///< from the line's top to its baseline
    int height = 0;
    bool right = false; ///< a line of a right-to-left paragraph: set to the right
};

/// A text laid out to a width.
struct ShapedText {
    std::vector<TextLine> lines;
    int width = 0;  ///< the widest line
    int height = 0; ///< every line, the empty ones too
    /// Where a line starts when the text is set in a box `box` pixels wide.
    [[nodiscard]] int line_x(std::size_t line, int box) const noexcept {
        return lines[line].right ? box - lines[line].width : 0;
    }
};

/// The fonts, each opened on first need: a text of Latin letters never opens the CJK font.
class FontSet {
public:
    /// The fonts at each style's size times `scale`, from the folder of the system's fonts.
    explicit FontSet(float scale, std::string folder = default_folder());
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    /// Where Debian puts its fonts (/usr/share/fonts), as the build was told.
    [[nodiscard]] static std::string default_folder();

    /// Empty when the fonts that every screen needs are there; else which files are missing
    /// and the Debian packages that have them.
    [[nodiscard]] std::string problem() const;
    /// How many faces there are, in fallback order.
    [[nodiscard]] std::size_t face_count() const noexcept;
    /// The file of a face (regular weight), as messages and tests name it.
    [[nodiscard]] std::string face_file(std::size_t face) const;

    /// The face that draws the code point `c` (followed by `next`, 0 at the end) in the style:
    /// the colour emoji for an emoji shown as one; the face of the text around it (`current`,
    /// face_count() for none) for a mark or joiner, and for a sign of no script (a space, a
    /// digit) that it has; else the first in fallback order that has it. Face 0 when none
    /// has it, which then draws its "missing" box.
    [[nodiscard]] std::size_t face_for(char32_t c, char32_t next, TextStyle style, std::size_t current) const;
    /// The opened font of a face in a style, or nullptr when its file is missing.
    [[nodiscard]] _TTF_Font* font(std::size_t face, TextStyle style) const;
    /// A bitmap face (the colour emoji has one size only) is drawn at this fraction of its size.
    [[nodiscard]] float face_scale(std::size_t face, TextStyle style) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Lays out and draws texts in a FontSet's fonts. Main thread only: SDL2_ttf's fonts carry
/// the script and direction of the last call.
class TextShaper {
public:
    explicit TextShaper(const FontSet& fonts) : fonts_(fonts) {}

    /// The text in lines no wider than `width` pixels: broken where UAX #14 allows (a word
    /// wider than the line between its letters), and at every newline.
    [[nodiscard]] ShapedText shape(std::string_view text, int width, TextStyle style) const;

    /// How high shape() would lay the text out, found without shaping for a short line of
    /// ASCII that fits with room to spare (the labels of a screen of many controls).
    [[nodiscard]] int height(std::string_view text, int width, TextStyle style) const;

    /// One line drawn in `colour` (0xRRGGBB; colour emoji keep their own) into a new ARGB
    /// surface of the line's width and height; nullptr for an empty line. The caller frees it.
    [[nodiscard]] SDL_Surface* render_line(std::string_view text, const ShapedText& shaped, std::size_t line,
                                           TextStyle style, std::uint32_t colour) const;

    [[nodiscard]] const FontSet& fonts() const noexcept { return fonts_; }

private:
    [[nodiscard]] int measure(std::string_view text, std::uint32_t begin, std::uint32_t end, const GlyphRun& run,
                              TextStyle style) const;

    const FontSet& fonts_;
    /// The advances of the printable ASCII characters in face 0, for each style; -1 until read.
    mutable std::array<std::array<int, 95>, text_style_count> advances_ = [] {
        std::array<std::array<int, 95>, text_style_count> unread{};
        for (auto& style : unread)
            style.fill(-1);
        return unread;
    }();
};

} // namespace app::window
