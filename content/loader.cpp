// Loading content: the reader, then the pictures, for every front end.
#include "content/loader.hpp"

#include "content/reader.hpp"

namespace content {
namespace {

// Joins the two stages behind each way of loading. Pictures are checked only when the reader
// yields content, so the diagnostics come from one stage or the other, never from both.
LoadedContent with_pictures(ReadResult read, const PictureFiles& files, std::filesystem::path folder,
                            std::size_t max_errors) {
    LoadedContent loaded;
    loaded.folder = std::move(folder);
    if (!read.content) {
        loaded.diagnostics = std::move(read.diagnostics);
        loaded.stopped = read.stopped;
        return loaded;
    }
    // The check looks at the content in place, so the content is moved into the result only after
    // it has passed.
    PictureCheck check = check_pictures(*read.content, files, max_errors);
    if (!check.errors.empty()) {
        loaded.diagnostics = std::move(check.errors);
        loaded.stopped = check.stopped;
        return loaded;
    }
    loaded.content = std::move(read.content);
    loaded.pictures = std::move(check.pictures);
    return loaded;
}

} // namespace

LoadedContent load_content_file(const std::string& path, std::size_t max_errors) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // For a bare file name such as "a.json" the parent path is empty, which FolderPictures turns
    // into ".".
    const FolderPictures files(folder);
    return with_pictures(read_content_file(path, class_registry(), max_errors), files, files.folder(), max_errors);
}

LoadedContent load_content_stream(std::istream& in, const std::filesystem::path& folder, std::size_t max_errors) {
    const FolderPictures files(folder);
    return with_pictures(read_content_stream(in, class_registry(), max_errors), files, files.folder(), max_errors);
}

LoadedContent load_content_text(std::string_view text, const PictureFiles& files, std::size_t max_errors) {
    // The folder stays empty here: the pictures come from `files`, whatever their source.
    return with_pictures(read_content(text, class_registry(), max_errors), files, {}, max_errors);
}

} // namespace content
