// The one way a front end loads content: read, bind and check the pictures, with the same
// errors for `screens check`, `screens play`, the window and the web page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/diagnostic.hpp"
#include "content/model.hpp"
#include "content/pictures.hpp"
#include "content/reader.hpp" // default_max_errors

namespace content {

/// A content ready to run, or the errors found in it (and no content).
struct LoadedContent {
    std::optional<Content> content;
    std::vector<Diagnostic> diagnostics; ///< the errors; empty when the content was loaded
    PictureTable pictures;               ///< each picture's format and size, by its path
    std::filesystem::path folder;        ///< where the pictures' paths start, for a file
    /// There were more errors than the limit: `diagnostics` holds the first of them, and the
    /// reading stopped at the one after.
    bool stopped = false;
};

/// A content file; its pictures are beside it. Each stops after `max_errors` errors (0: no limit).
[[nodiscard]] LoadedContent load_content_file(const std::string& path, std::size_t max_errors = default_max_errors);
/// A stream (standard input); its pictures are below `folder`.
[[nodiscard]] LoadedContent load_content_stream(std::istream& in, const std::filesystem::path& folder = ".",
                                                std::size_t max_errors = default_max_errors);
/// A document already read, with the pictures from `files`.
[[nodiscard]] LoadedContent load_content_text(std::string_view text, const PictureFiles& files,
                                              std::size_t max_errors = default_max_errors);

} // namespace content
