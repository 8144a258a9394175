// The characters that the window can draw in a label: one table, read by the window to load
// its font's glyphs and by the checker to warn about a label that would not show as written.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace content {

/// A run of code points, both ends included, of one script or kind of sign.
struct CodepointRange {
    char32_t first;
    char32_t last;
    std::string_view script;
};

/// What the window's font (DejaVu Sans) has and the window can lay out one glyph per code
/// point: no combining marks, no right-to-left scripts, no invisible format characters. In
/// ascending order, none overlapping.
inline constexpr std::array drawable_ranges = {
    // clang-format off
    CodepointRange{0x0020, 0x007E, "Latin"},        // ASCII
    CodepointRange{0x00A0, 0x024F, "Latin"},        // Latin-1, Latin Extended-A and -B
    CodepointRange{0x0250, 0x02E9, "Latin"},        // IPA, spacing modifier letters
    CodepointRange{0x0370, 0x0377, "Greek"},
    CodepointRange{0x037A, 0x037F, "Greek"},
    CodepointRange{0x0384, 0x038A, "Greek"},
    CodepointRange{0x038C, 0x038C, "Greek"},
    CodepointRange{0x038E, 0x03A1, "Greek"},
    CodepointRange{0x03A3, 0x03FF, "Greek"},
    CodepointRange{0x0400, 0x0482, "Cyrillic"},     // U+0483 to U+0489 are combining marks
    CodepointRange{0x048A, 0x0525, "Cyrillic"},     // Cyrillic and Cyrillic Supplement
    CodepointRange{0x1E00, 0x1EFB, "Latin"},        // Latin Extended Additional (Vietnamese, Welsh ...)
    CodepointRange{0x1F00, 0x1F15, "Greek"},        // Greek Extended (polytonic)
    CodepointRange{0x1F18, 0x1F1D, "Greek"},
    CodepointRange{0x1F20, 0x1F45, "Greek"},
    CodepointRange{0x1F48, 0x1F4D, "Greek"},
    CodepointRange{0x1F50, 0x1F57, "Greek"},
    CodepointRange{0x1F59, 0x1F59, "Greek"},
    CodepointRange{0x1F5B, 0x1F5B, "Greek"},
    CodepointRange{0x1F5D, 0x1F5D, "Greek"},
    CodepointRange{0x1F5F, 0x1F7D, "Greek"},
    CodepointRange{0x1F80, 0x1FB4, "Greek"},
    CodepointRange{0x1FB6, 0x1FC4, "Greek"},
    CodepointRange{0x1FC6, 0x1FD3, "Greek"},
    CodepointRange{0x1FD6, 0x1FDB, "Greek"},
    CodepointRange{0x1FDD, 0x1FEF, "Greek"},
    CodepointRange{0x1FF2, 0x1FF4, "Greek"},
    CodepointRange{0x1FF6, 0x1FFE, "Greek"},
    CodepointRange{0x2010, 0x2027, "punctuation"},  // dashes, quotation marks, bullets, ellipsis
    CodepointRange{0x2030, 0x205E, "punctuation"},  // per mille, primes, guillemets ...
    CodepointRange{0x20A0, 0x20B5, "currency"},     // euro, pound, ...
    CodepointRange{0x20B8, 0x20BA, "currency"},     // tenge, rupee, lira
    CodepointRange{0x20BD, 0x20BD, "currency"},     // rouble
    CodepointRange{0x2100, 0x2109, "letterlike"},
    CodepointRange{0x210B, 0x2149, "letterlike"},   // numero, trade mark ...
    CodepointRange{0x2190, 0x21FF, "arrows"},
    // clang-format on
};

/// Whether the window can draw the code point.
[[nodiscard]] bool drawable(char32_t code_point) noexcept;

/// The first character of the text that the window cannot draw, or nullopt when it can draw
/// them all. A byte that begins no UTF-8 character counts as one it cannot draw, U+FFFD.
[[nodiscard]] std::optional<char32_t> first_undrawable(std::string_view text);

/// The checker's warning about a label with that character: which it is, and what the window draws.
[[nodiscard]] std::string undrawable_label_message(char32_t code_point);

} // namespace content
