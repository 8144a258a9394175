// Text in every script: each script from a face that has its glyphs, lines that fit their
// width and lose nothing, right-to-left runs in their visual order, and glyphs drawn, not the
// boxes or question marks of a font without them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/window/shaped_text.hpp"
#include "app/window/text_cache.hpp"

namespace app::window {
namespace {

class ShapedTextTest : public ::testing::Test {
protected:
    FontSet fonts{1.0F};
    TextShaper shaper{fonts};

    [[nodiscard]] std::string face_of(std::string_view text, std::string_view part) const {
        const ShapedText shaped = shaper.shape(text, 10000, TextStyle::Body);
        const std::size_t at = text.find(part);
        for (const TextLine& line : shaped.lines) {
            for (const GlyphRun& run : line.runs) {
                if (run.begin <= at && at < run.end) return fonts.face_file(run.face);
            }
        }
        return "(no run)";
    }

    /// The runs of every line as the text they draw, left to right.
    [[nodiscard]] static std::vector<std::vector<std::string>> runs_of(std::string_view text, const ShapedText& shaped) {
        std::vector<std::vector<std::string>> lines;
        for (const TextLine& line : shaped.lines) {
            auto& runs = lines.emplace_back();
            for (const GlyphRun& run : line.runs)
                runs.emplace_back(text.substr(run.begin, run.end - run.begin));
        }
        return lines;
    }
};

TEST_F(ShapedTextTest, EachScriptComesFromAFaceThatHasIt) {
    ASSERT_EQ(fonts.problem(), "");
    struct Row {
        std::string_view text;
        std::string_view part;
        std::string_view face;
    };
    const Row rows[] = {
        {"Hello, world", "Hello", "NotoSans-Regular"},
        {"Привет! Каждый экран", "Привет", "NotoSans-Regular"},
        {"مرحبا! يمكن لكل شاشة", "مرحبا", "NotoSansArabic-Regular"},
        {"你好！每个屏幕", "你好", "NotoSansCJK-Regular"},
        {"👋 🌍 📱 ✨", "🌍", "NotoColorEmoji"},
        {"👋 🌍 📱 ✨", "✨", "NotoColorEmoji"},
        // Mixed: the Latin stays in Noto Sans even after Chinese, whose font has Latin too.
        {"你好 Hello 👋 مرحبا", "Hello", "NotoSans-Regular"},
        {"你好 Hello 👋 مرحبا", "👋", "NotoColorEmoji"},
        {"你好 Hello 👋 مرحبا", "مرحبا", "NotoSansArabic-Regular"},
        // The digits after an emoji are not the emoji font's.
        {"📱 123", "123", "NotoSans-Regular"},
        {"שלום", "שלום", "NotoSansHebrew-Regular"},
        {"नमस्ते", "नमस्ते", "NotoSansDevanagari-Regular"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + std::string(row.part));
        EXPECT_NE(face_of(row.text, row.part).find(row.face), std::string::npos) << face_of(row.text, row.part);
    }
}

TEST_F(ShapedTextTest, WrappedLinesFitTheirWidthAndLoseNothing) {
    // A word of thousands of letters, with a mark on some: broken between letters, never
    // between a letter and its mark.
    std::string long_word;
    for (int i = 0; i < 3000; ++i)
        long_word += i % 7 == 0 ? "e\u0301" : "x";
    const std::string_view texts[] = {
        "Welcome to a small app made of screens. Tap a button to open a screen, hold the lessons picture for half "
        "a second, and use the back key to come back here.",
        "Привет! Каждый экран может нести свои слова.",
        "مرحبا! يمكن لكل شاشة أن تحمل كلماتها الخاصة.",
        "你好！每个屏幕都可以有自己的文字。你好！每个屏幕都可以有自己的文字。",
        "Pneumonoultramicroscopicsilicovolcanoconiosis is a long word",
        "👋 🌍 📱 ✨ Hello مرحبا 你好",
        long_word,
    };
    for (const std::string_view text : texts) {
        for (const int width : {60, 140, 300}) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(width));
            const ShapedText shaped = shaper.shape(text, width, TextStyle::Body);
            std::vector<int> covered(text.size(), 0);
            int top = 0;
            for (const TextLine& line : shaped.lines) {
                EXPECT_LE(line.width, width);
                EXPECT_EQ(line.top, top);
                EXPECT_GT(line.height, 0);
                top += line.height;
                for (const GlyphRun& run : line.runs) {
                    for (std::uint32_t i = run.begin; i < run.end; ++i)
                        ++covered[i];
                }
            }
            EXPECT_EQ(shaped.height, top);
            // Every byte drawn once, but the spaces where a line was broken; no line begins
            // with a combining mark (U+0301 is 0xCC 0x81).
            for (const TextLine& line : shaped.lines) {
                if (!line.runs.empty()) {
                    const auto first = std::min_element(line.runs.begin(), line.runs.end(),
                                                         [](const GlyphRun& a, const GlyphRun& b) { return a.begin < b.begin; });
                    EXPECT_NE(static_cast<unsigned char>(text[first->begin]), 0xCC);
                }
            }
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == ' ') {
                    EXPECT_LE(covered[i], 1) << "byte " << i;
                } else {
                    EXPECT_EQ(covered[i], 1) << "byte " << i;
                }
            }
            if (width <= 140) {
                EXPECT_GT(shaped.lines.size(), 1U);
            }
        }
    }
}

TEST_F(ShapedTextTest, TheQuickHeightOfALabelIsTheShapedOne) {
    const std::string_view texts[] = {"credits", "ltr_01_00_05", "Write to us", "A label of a few words here",
                                      "W", "Wo", "AVAVAVAVAVAVAV", "Leçons", "مرحبا", ""};
    for (const std::string_view text : texts) {
        for (int width = 1; width < 260; width += 3) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(width));
            EXPECT_EQ(shaper.height(text, width, TextStyle::Body), shaper.shape(text, width, TextStyle::Body).height);
        }
    }
}

TEST_F(ShapedTextTest, LineBreaksAreKeptAndEmptyLinesHaveHeight) {
    const std::string_view text = "first\n\nthird\r\nfourth";
    const ShapedText shaped = shaper.shape(text, 1000, TextStyle::Body);
    const auto runs = runs_of(text, shaped);
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0], std::vector<std::string>{"first"});
    EXPECT_TRUE(runs[1].empty());
    EXPECT_EQ(shaped.lines[1].height, shaped.lines[0].height);
    EXPECT_EQ(runs[2], std::vector<std::string>{"third"});
    EXPECT_EQ(runs[3], std::vector<std::string>{"fourth"});
}

TEST_F(ShapedTextTest, RightToLeftRunsAreInTheirVisualOrder) {
    // A paragraph that begins in Arabic is right to left: set to the right, and its first
    // word is the rightmost; the Latin word in it reads left to right in its place.
    const std::string_view arabic = "مرحبا Hello يمكن";
    const ShapedText rtl = shaper.shape(arabic, 1000, TextStyle::Body);
    ASSERT_EQ(rtl.lines.size(), 1U);
    EXPECT_TRUE(rtl.lines[0].right);
    EXPECT_EQ(rtl.line_x(0, 1000), 1000 - rtl.lines[0].width);
    const auto visual = runs_of(arabic, rtl)[0];
    ASSERT_GE(visual.size(), 3U);
    EXPECT_EQ(visual.front(), "يمكن");
    EXPECT_EQ(visual.back().find("مرحبا"), 0U);
    EXPECT_TRUE(rtl.lines[0].runs.front().rtl);
    const auto hello = std::find(visual.begin(), visual.end(), "Hello");
    ASSERT_NE(hello, visual.end());
    EXPECT_FALSE(rtl.lines[0].runs[static_cast<std::size_t>(hello - visual.begin())].rtl);

    // One that begins in Latin is left to right, and its Arabic words are one run shaped
    // right to left.
    const std::string_view latin = "Hello مرحبا يمكن!";
    const ShapedText ltr = shaper.shape(latin, 1000, TextStyle::Body);
    EXPECT_FALSE(ltr.lines[0].right);
    const auto runs = runs_of(latin, ltr)[0];
    ASSERT_GE(runs.size(), 2U);
    EXPECT_EQ(runs[0], "Hello ");
    EXPECT_EQ(runs[1], "مرحبا يمكن");
    EXPECT_TRUE(ltr.lines[0].runs[1].rtl);
    for (std::size_t i = 1; i < ltr.lines[0].runs.size(); ++i)
        EXPECT_EQ(ltr.lines[0].runs[i].x, ltr.lines[0].runs[i - 1].x + ltr.lines[0].runs[i - 1].width);
}

/// The pixels of a drawn line: how many are inked, and how many are coloured (not grey).
struct Ink {
    int inked = 0;
    int coloured = 0;
    std::vector<Uint32> pixels;
};

Ink ink_of(SDL_Surface* surface) {
    Ink ink;
    if (surface == nullptr) return ink;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 p = row[x];
            ink.pixels.push_back(p);
            if ((p >> 24) < 0x80) continue;
            ++ink.inked;
            const int r = static_cast<int>((p >> 16) & 0xFF);
            const int g = static_cast<int>((p >> 8) & 0xFF);
            const int b = static_cast<int>(p & 0xFF);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++ink.coloured;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return ink;
}

TEST_F(ShapedTextTest, GlyphsAreDrawnNotQuestionMarks) {
    const auto drawn = [&](std::string_view text) {
        const ShapedText shaped = shaper.shape(text, 1000, TextStyle::Body);
        return ink_of(shaper.render_line(text, shaped, 0, TextStyle::Body, 0xFFFFFF));
    };
    struct Row {
        std::string_view text;
        std::string_view question_marks; ///< what a font without its glyphs would show
        bool colour;
    };
    const Row rows[] = {
        {"مرحبا بكم", "????? ???", false},
        {"你好世界", "????", false},
        {"Привет", "??????", false},
        {"👋🌍", "??", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        const Ink text = drawn(row.text);
        const Ink marks = drawn(row.question_marks);
        EXPECT_GT(text.inked, 20);
        EXPECT_NE(text.pixels, marks.pixels);
        if (row.colour) {
            EXPECT_GT(text.coloured, text.inked / 4) << "the emoji are drawn in their colours";
        } else {
            EXPECT_EQ(text.coloured, 0);
        }
    }
    // The colour emoji are scaled to the text: no taller than a line of Latin with them.
    const ShapedText mixed = shaper.shape("Hi 👋", 1000, TextStyle::Body);
    const ShapedText plain = shaper.shape("Hi", 1000, TextStyle::Body);
    EXPECT_LE(mixed.lines[0].height, plain.lines[0].height * 3 / 2);
}

TEST(ShapedTextFonts, MissingFontsAreNamedWithTheirPackagesAndNothingBreaks) {
    const FontSet fonts(1.0F, "/nonexistent/fonts");
    const std::string problem = fonts.problem();
    for (const std::string_view part : {"/nonexistent/fonts/truetype/noto/NotoSans-Regular.ttf", "fonts-noto-core",
                                        "fonts-noto-cjk", "fonts-noto-color-emoji"}) {
        EXPECT_NE(problem.find(part), std::string::npos) << part << " in: " << problem;
    }
    const TextShaper shaper(fonts);
    const ShapedText shaped = shaper.shape("Hello مرحبا 你好\nworld", 100, TextStyle::Title);
    EXPECT_EQ(shaped.lines.size(), 2U);
    EXPECT_EQ(shaper.render_line("Hello", shaped, 0, TextStyle::Title, 0xFFFFFF), nullptr);
}

TEST_F(ShapedTextTest, TheCacheLaysOutOnceAndKeepsToItsBudget) {
    TextCache cache(shaper, nullptr);
    const ShapedText& first = cache.layout("Hello", 100.0F, TextStyle::Body);
    EXPECT_EQ(&cache.layout("Hello", 100.4F, TextStyle::Body), &first);
    EXPECT_NE(&cache.layout("Hello", 100.0F, TextStyle::Title), &first);
    for (int i = 0; i < 5000; ++i)
        (void)cache.layout(std::to_string(i), 100.0F, TextStyle::Body);
    // What a frame laid out stays for that frame; after it, the oldest go.
    cache.end_frame();
    EXPECT_GT(cache.size(), 5000U);
    cache.end_frame();
    EXPECT_LE(cache.size(), 4096U);
}

} // namespace
} // namespace app::window
