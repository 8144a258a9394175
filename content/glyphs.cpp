// Finding the characters of a label that the window cannot draw.
#include "content/glyphs.hpp"

#include <algorithm>
#include <cstdio>

#include "content/utf8.hpp"

namespace content {

namespace {

constexpr bool ordered() {
    for (std::size_t i = 0; i < drawable_ranges.size(); ++i) {
        if (drawable_ranges[i].first > drawable_ranges[i].last) return false;
        if (i > 0 && drawable_ranges[i - 1].last >= drawable_ranges[i].first) return false;
    }
    return true;
}
static_assert(ordered(), "drawable_ranges must be ascending and must not overlap");

char32_t decode(std::string_view text, std::size_t at, std::size_t length) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + k])); };
    if (length == 1) return byte(0);
    constexpr char32_t lead_bits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code_point = byte(0) & lead_bits[length];
    for (std::size_t k = 1; k < length; ++k) code_point = (code_point << 6U) | (byte(k) & 0x3FU);
    return code_point;
}

} // namespace

bool drawable(char32_t code_point) noexcept {
    const auto after = std::upper_bound(drawable_ranges.begin(), drawable_ranges.end(), code_point,
                                        [](char32_t c, const CodepointRange& range) { return c < range.first; });
    return after != drawable_ranges.begin() && code_point <= std::prev(after)->last;
}

std::optional<char32_t> first_undrawable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const detail::Utf8 character = detail::utf8_at(text, at);
        if (!character.problem.empty()) return U'\uFFFD';
        const char32_t code_point = decode(text, at, character.length);
        if (!drawable(code_point)) return code_point;
        at += character.length;
    }
    return std::nullopt;
}

std::string undrawable_label_message(char32_t code_point) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
    return std::string("the window cannot draw ") + name +
           " in this label; it draws Latin, Greek and Cyrillic letters and common signs, one glyph a code point"
           " (no combining marks, no right-to-left scripts, no control characters)";
}

} // namespace content
