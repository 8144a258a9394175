// Reading UTF-8 one character at a time, and naming the bytes that are none, for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace content::detail {

/// A byte as it is named in messages: 0x7F.
[[nodiscard]] std::string hex_byte(unsigned char byte);

/// The length of the UTF-8 character at text[i], or why there is none (then length is 1).
struct Utf8 {
    std::size_t length = 1;
    std::string problem;
};

/// Strict UTF-8: no overlong encodings, no surrogates, nothing beyond U+10FFFF.
[[nodiscard]] Utf8 utf8_at(std::string_view text, std::size_t i);

} // namespace content::detail
