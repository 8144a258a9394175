// Reading content documents (JSON), with precise errors.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/binder.hpp"
#include "content/diagnostic.hpp"
#include "content/model.hpp"
#include "content/text_file.hpp"

namespace content {

/// Larger documents are refused before parsing.
inline constexpr std::size_t max_document_size = std::size_t{16} * 1024 * 1024;
/// The limit as the text readers take it, with the words of its messages.
inline constexpr TextLimit document_limit{max_document_size, "document", "a content document"};
/// Deeper nesting of arrays and objects is refused before parsing.
inline constexpr std::size_t max_nesting_depth = 64;

/// Reading stops at the error after this many, as a compiler's does: a document full of
/// errors is refused as fast as one with a few, and shows no more than a person reads.
inline constexpr std::size_t default_max_errors = 100;

/// The content, bound and ready for a Stage, or the errors found (and no content).
struct ReadResult {
    std::optional<Content> content;
    std::vector<Diagnostic> diagnostics;
    /// There were more errors than the limit: `diagnostics` holds the first of them, and the
    /// reading stopped at the one after.
    bool stopped = false;
};

/// Parses, checks and binds a document; stops after `max_errors` errors (0: no limit).
[[nodiscard]] ReadResult read_content(std::string_view text,
                                      const host::ClassRegistry& registry = class_registry(),
                                      std::size_t max_errors = default_max_errors);
/// The same for a file; a file that cannot be read is one error.
[[nodiscard]] ReadResult read_content_file(const std::string& path,
                                           const host::ClassRegistry& registry = class_registry(),
                                           std::size_t max_errors = default_max_errors);
/// The same for a stream (standard input, say), read no further than past the size limit.
[[nodiscard]] ReadResult read_content_stream(std::istream& in,
                                             const host::ClassRegistry& registry = class_registry(),
                                             std::size_t max_errors = default_max_errors);

namespace detail {
/// The fast reader alone, over the text in pieces of `piece` bytes (0: whole) as a file is
/// read: what read_content gives, or nothing where it gives up.
[[nodiscard]] std::optional<ReadResult> read_content_fast(std::string_view text, const host::ClassRegistry& registry,
                                                          std::size_t max_errors, std::size_t piece = 0);
/// The scan and the parser alone, which place every fault: what read_content gives where the
/// fast reader gives up.
[[nodiscard]] ReadResult read_content_parsed(std::string_view text, const host::ClassRegistry& registry,
                                             std::size_t max_errors);
} // namespace detail

} // namespace content
