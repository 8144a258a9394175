// The one rule for text that a message quotes: what the document, the command line or a file
// name holds may be anything, and a terminal must show it as it is, on one line, bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace content {

/// Messages quote at most this many bytes of a text (cut at a character boundary); a longer
/// text is marked as cut, with its whole size.
inline constexpr std::size_t quoted_bytes = 256;

/// The part of a text that a message shows, and the mark that follows it: empty when the
/// text is shown whole, else "...[N bytes]".
struct Shown {
    std::string_view start;
    std::string mark;
};
[[nodiscard]] Shown shown(std::string_view text);

/// The text as a message shows it: control characters (C0, DEL) and bytes that are no UTF-8
/// as \xNN; the C1 controls and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to
/// U+202E, U+2066 to U+2069), which reorder or restyle what follows them, as \uNNNN; and cut
/// after `quoted_bytes`, with a mark.
[[nodiscard]] std::string escaped(std::string_view text);

/// The text in single quotes for a message, escaped.
[[nodiscard]] std::string in_quotes(std::string_view text);

} // namespace content
