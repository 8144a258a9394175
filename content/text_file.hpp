// Reading a whole text from a file or a stream, no further than past a size limit, with the
// messages that say why it could not be read.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace content {

/// The most that a text may have, and what messages call it.
struct TextLimit {
    std::size_t bytes = 0;
    std::string_view noun; ///< what it is, for "the document has N bytes": "document"
    std::string_view kind; ///< what may have at most the limit: "a content document"
};

/// The whole text, or why there is none: the file cannot be opened or read, is a directory,
/// or is larger than the limit.
struct TextRead {
    std::optional<std::string> text;
    std::string error;  ///< a message that names the file, escaped: "cannot open 'x': No such file or directory"
    std::string reason; ///< the same without the file, for a message of the caller's own: "Is a directory"
};

/// Why a text of that size is refused: "the document has N bytes; a content document may have ...".
[[nodiscard]] std::string too_large(std::size_t size, const TextLimit& limit);

/// Reads a file; a regular file larger than the limit is refused before it is read.
[[nodiscard]] TextRead read_text_file(const std::string& path, const TextLimit& limit);
/// Reads a stream (standard input, say) to its end, or to one byte past the limit; a stream
/// that fails (a directory on standard input) is an error.
[[nodiscard]] TextRead read_text_stream(std::istream& in, const TextLimit& limit);

} // namespace content
