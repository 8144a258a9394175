// The characters of the window's caption font (DejaVu Sans, for its own words: "hold", its
// notes), and the invisible characters that make a shown text read otherwise than the file.
// A content's own texts and labels are shaped in Noto fonts, which draw every script.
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

/// What the caption font (DejaVu Sans) has and Dear ImGui lays out one glyph per code point:
/// no combining marks, no right-to-left scripts, no invisible format characters. In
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

/// Whether the caption font has the code point.
[[nodiscard]] bool drawable(char32_t code_point) noexcept;

/// The first invisible character of the text that turns or hides the text around it: a
/// direction override, embedding or isolate (U+202A to U+202E, U+2066 to U+2069), a zero-width
/// space or word joiner (U+200B, U+2060 to U+2064) or a byte order mark (U+FEFF); nullopt when
/// it has none. The joiners and marks that scripts and emoji need (U+200C, U+200D, U+200E,
/// U+200F) are no such characters.
[[nodiscard]] std::optional<char32_t> first_invisible(std::string_view text);

/// The checker's warning about a shown text (`what`: "label", "title", ...) with that character.
[[nodiscard]] std::string invisible_character_message(std::string_view what, char32_t code_point);

} // namespace content
