// The one rule for text that a message quotes.
#include "content/escape.hpp"

#include "content/utf8.hpp"

namespace content {
namespace {

constexpr char hex[] = "0123456789ABCDEF";

void append_code(std::string& out, char32_t code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> static_cast<unsigned>(shift)) & 0xFU];
}

/// The code point of a well-formed character of two or three bytes.
char32_t code_of(std::string_view character) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    if (character.size() == 2) return ((byte(0) & 0x1FU) << 6U) | (byte(1) & 0x3FU);
    return ((byte(0) & 0x0FU) << 12U) | ((byte(1) & 0x3FU) << 6U) | (byte(2) & 0x3FU);
}

/// C1 controls, and the controls of bidirectional text.
bool is_shown_as_code(char32_t code) noexcept {
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

Shown shown(std::string_view text) {
    if (text.size() <= quoted_bytes) return {text, {}};
    std::size_t cut = quoted_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
    return {text.substr(0, cut), "...[" + std::to_string(text.size()) + " bytes]"};
}

std::string escaped(std::string_view text) {
    const Shown part = shown(text);
    std::string out;
    out.reserve(part.start.size() + part.mark.size());
    for (std::size_t i = 0; i < part.start.size();) {
        const auto byte = static_cast<unsigned char>(part.start[i]);
        const detail::Utf8 character = detail::utf8_at(part.start, i);
        const std::string_view bytes = part.start.substr(i, character.length);
        if (!character.problem.empty() || byte < 0x20 || byte == 0x7F) {
            // A control byte, or a byte that is no UTF-8 (a message may quote a cut-off character).
            out += "\\x";
            out += hex[byte >> 4U];
            out += hex[byte & 0xFU];
        } else if (bytes.size() > 1 && bytes.size() < 4 && is_shown_as_code(code_of(bytes))) {
            // A terminal takes U+009B for the start of an escape sequence, as it does ESC [, and
            // U+202E turns the rest of the line around.
            append_code(out, code_of(bytes));
        } else {
            out.append(bytes);
        }
        i += character.length;
    }
    out += part.mark;
    return out;
}

std::string in_quotes(std::string_view text) { return "'" + escaped(text) + "'"; }

} // namespace content
