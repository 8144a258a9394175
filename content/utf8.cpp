// Reading UTF-8 one character at a time, and naming the bytes that are none.
#include "content/utf8.hpp"

#include <array>
#include <cstdio>

namespace content::detail {

// Tells the length of the UTF-8 character at a position, or words what is wrong with it. The lead
// byte gives the length, then come the checks for room, for continuation bytes, and for second
// bytes that would make a forbidden value. A problem comes with length 1, so a caller can step on
// by a byte. The position must lie inside the text.
std::string hex_byte(unsigned char byte) {
    std::array<char, 5> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", static_cast<unsigned>(byte));
    return text.data();
}

Utf8 utf8_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {};
    if (lead < 0xC0) return {1, "byte " + hex_byte(lead) + " continues a character that has not begun"};
    if (lead < 0xC2) return {1, "byte " + hex_byte(lead) + " begins an overlong encoding"};
    if (lead > 0xF4) return {1, "byte " + hex_byte(lead) + " never occurs in UTF-8"};
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Must come before the loop, which reads up to text[i + length - 1].
    if (i + length > text.size()) {
        return {1, "the document ends inside the character that byte " + hex_byte(lead) + " begins"};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0U) != 0x80U) {
            return {1, "byte " + hex_byte(lead) + " begins a " + std::to_string(length) +
                           "-byte character, but byte " + hex_byte(next) + " does not continue it"};
        }
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // E0 80 80 has the right shape, yet it spends three bytes on a value that fits in fewer.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90)) {
        return {1, "an overlong encoding beginning with byte " + hex_byte(lead)};
    }
    if (lead == 0xED && second >= 0xA0) return {1, "an encoded UTF-16 surrogate (U+D800 to U+DFFF)"};
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (lead == 0xF4 && second >= 0x90) return {1, "a code point beyond U+10FFFF"};
    return {length, {}};
}

} // namespace content::detail
