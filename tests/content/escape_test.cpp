// The one rule for quoted text: what could restyle, reorder or split a terminal's line is
// escaped, and a long text is cut with a mark.
#include <gtest/gtest.h>

#include <string>

#include "content/escape.hpp"

namespace {

TEST(Escaped, ControlsAndBidirectionalControlsAreShownAsEscapes) {
    struct Row {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Row rows[] = {
        {"plain text and other scripts", "Le\xC3\xA7ons \xE2\x80\x94 \xD0\xA3\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB8",
         "Le\xC3\xA7ons \xE2\x80\x94 \xD0\xA3\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB8"},
        {"ESC, a newline, DEL and NUL", std::string("a\x1B[31mb\n\x7F\0c", 11), "a\\x1B[31mb\\x0A\\x7F\\x00c"},
        {"a C1 control", "a\xC2\x9B" "31m", "a\\u009B31m"},
        {"right-to-left override", "abc\xE2\x80\xAEtxt.exe", "abc\\u202Etxt.exe"},
        {"every other bidirectional control",
         "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\u061C\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069"},
        {"a byte that is no UTF-8", "a\xFF" "b", "a\\xFFb"},
        {"a text at the limit is whole", std::string(content::quoted_bytes, 'w'), std::string(content::quoted_bytes, 'w')},
        {"a longer text is cut with a mark", std::string(100'000, 'w'),
         std::string(content::quoted_bytes, 'w') + "...[100000 bytes]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(content::escaped(row.text), row.shown);
    }
    // Two-byte characters across the limit: the cut falls before the one it would split.
    std::string accents = "w";
    for (std::size_t i = 0; i < content::quoted_bytes; ++i) accents += "\xC3\xA9";
    const std::string shown = content::escaped(accents);
    EXPECT_EQ(shown.substr(0, content::quoted_bytes - 1), accents.substr(0, content::quoted_bytes - 1));
    EXPECT_EQ(shown.substr(content::quoted_bytes - 1), "..." "[" + std::to_string(accents.size()) + " bytes]");
}

} // namespace
