// The one way a front end loads content: read, bind and check the pictures, with the same
// errors for `screens check`, `screens play`, the window and the web page.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/diagnostic.hpp"
#include "content/model.hpp"
#include "content/pictures.hpp"

namespace content {

/// A content ready to run, or every error found in it (and no content).
struct LoadedContent {
    std::optional<Content> content;
    std::vector<Diagnostic> diagnostics; ///< the errors; empty when the content was loaded
    PictureTable pictures;               ///< each picture's format and size, by its path
    std::filesystem::path folder;        ///< where the pictures' paths start, for a file
};

/// A content file; its pictures are beside it.
[[nodiscard]] LoadedContent load_content_file(const std::string& path);
/// A stream (standard input); its pictures are below `folder`.
[[nodiscard]] LoadedContent load_content_stream(std::istream& in, const std::filesystem::path& folder = ".");
/// A document already read, with the pictures from `files`.
[[nodiscard]] LoadedContent load_content_text(std::string_view text, const PictureFiles& files);

} // namespace content
