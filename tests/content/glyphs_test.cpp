// Which characters of a shown text turn or hide the text around it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/glyphs.hpp"

namespace {

TEST(Glyphs, FirstCharacterThatTurnsOrHidesTheText) {
    struct Row {
        const char* text;
        std::optional<char32_t> invisible;
    };
    const std::vector<Row> rows = {
        {"", std::nullopt},
        {"main_menu", std::nullopt},
        {"Leçons — Уроки", std::nullopt},
        {"Cafe\u0301 שלום مرحبا 你好", std::nullopt},          // combining marks and every script are drawn
        {"\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9", std::nullopt}, // a joiner inside an emoji sequence
        {"\u200F\u05E9", std::nullopt},                          // a right-to-left mark
        {"a\u202Eb", U'\u202E'},                                  // a direction override
        {"a\u2067b\u2069", U'\u2067'},                            // an isolate
        {"zero\u200Bwidth", U'\u200B'},
        {"\uFEFFstart", U'\uFEFF'},
        {"bad \xFF byte", std::nullopt},                          // the reader refuses such text itself
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(content::first_invisible(row.text), row.invisible);
    }
}

} // namespace
