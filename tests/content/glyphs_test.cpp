// Which characters of a label the window can draw.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/glyphs.hpp"

namespace {

TEST(Glyphs, FirstCharacterTheWindowCannotDraw) {
    struct Row {
        const char* label;
        std::optional<char32_t> undrawable;
    };
    const std::vector<Row> rows = {
        {"", std::nullopt},
        {"main_menu", std::nullopt},
        {"Leçons — Уроки", std::nullopt},
        {"Μαθήματα ἀρχή «Ёж» № 5 € ₽ ← Tiếng Việt", std::nullopt},
        {"Cafe\u0301", U'\u0301'},        // a combining accent would be drawn beside its letter
        {"\u0414\u0483", U'\u0483'},       // a Cyrillic combining mark
        {"שלום", U'\u05E9'},              // right to left
        {"a\u202Eb", U'\u202E'},           // a bidirectional control
        {"line\nbreak", U'\n'},
        {"tab\there", U'\t'},
        {"\x7F", U'\x7F'},
        {"\xC2\x85", U'\u0085'},          // a C1 control
        {"smile \xF0\x9F\x98\x80", U'\U0001F600'},
        {"bad \xFF byte", U'\uFFFD'},
        {"cut \xD0", U'\uFFFD'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(content::first_undrawable(row.label), row.undrawable);
    }
}

} // namespace
