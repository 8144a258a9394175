// Finding the characters of a label that the window cannot draw.
#include "content/glyphs.hpp"

#include <algorithm>
#include <cstdio>

#include "content/utf8.hpp"

namespace content {

namespace {

// Runs at compile time. Both ends of a range are included, so equal neighbours count as an
// overlap: after a range that ends at 0x02E9, the next may start at 0x02EA at the earliest.
constexpr bool ordered() {
    for (std::size_t i = 0; i < drawable_ranges.size(); ++i) {
        if (drawable_ranges[i].first > drawable_ranges[i].last) return false;
        if (i > 0 && drawable_ranges[i - 1].last >= drawable_ranges[i].first) return false;
    }
    return true;
}
static_assert(ordered(), "drawable_ranges must be ascending and must not overlap");

// Needs a length of 1 to 4 with all of those bytes inside text; neither is checked here.
char32_t decode(std::string_view text, std::size_t at, std::size_t length) noexcept {
    // Without the step through unsigned char, a byte of 0x80 or more would be sign-extended where
    // char is signed.
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + k])); };
    if (length == 1) return byte(0);
    // Indexed by length, to strip the length marker from the lead byte. For E2 80 8B, 0xE2 leaves
    // 2, the next byte makes 0x80 and the last makes 0x200B.
    constexpr char32_t lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code_point = byte(0) & lead_bits[length];
    for (std::size_t k = 1; k < length; ++k) code_point = (code_point << 6U) | (byte(k) & 0x3FU);
    return code_point;
}

} // namespace

bool drawable(char32_t code_point) noexcept {
    // Finds the first range that starts after the code point, so only the range before it can hold
    // it. For 0x0378 that is the one ending at 0x0377, and the answer is false.
    const auto after = std::upper_bound(drawable_ranges.begin(), drawable_ranges.end(), code_point,
                                        [](char32_t c, const CodepointRange& range) { return c < range.first; });
    return after != drawable_ranges.begin() && code_point <= std::prev(after)->last;
}

std::optional<char32_t> first_invisible(std::string_view text) {
    auto invisible = [](char32_t c) {
        return c == 0x200B || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
               (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
    };
    for (std::size_t at = 0; at < text.size();) {
        const detail::Utf8 character = detail::utf8_at(text, at);
        if (!character.problem.empty()) return std::nullopt; // the reader refuses such text
        const char32_t code_point = decode(text, at, character.length);
        if (invisible(code_point)) return code_point;
        at += character.length;
    }
    return std::nullopt;
}

std::string invisible_character_message(std::string_view what, char32_t code_point) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
    return "the " + std::string(what) + " holds " + name +
           ", an invisible character that turns or hides the text around it: it will not show as it reads here";
}

} // namespace content
