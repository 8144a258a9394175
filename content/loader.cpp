// Loading content: the reader, then the pictures, for every front end.
#include "content/loader.hpp"

#include "content/reader.hpp"

namespace content {
namespace {

LoadedContent with_pictures(ReadResult read, const PictureFiles& files, std::filesystem::path folder) {
    LoadedContent loaded;
    loaded.folder = std::move(folder);
    if (!read.content) {
        loaded.diagnostics = std::move(read.diagnostics);
        return loaded;
    }
    PictureCheck check = check_pictures(*read.content, files);
    if (!check.errors.empty()) {
        loaded.diagnostics = std::move(check.errors);
        return loaded;
    }
    loaded.content = std::move(read.content);
    loaded.pictures = std::move(check.pictures);
    return loaded;
}

} // namespace

LoadedContent load_content_file(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const FolderPictures files(folder);
    return with_pictures(read_content_file(path), files, files.folder());
}

LoadedContent load_content_stream(std::istream& in, const std::filesystem::path& folder) {
    const FolderPictures files(folder);
    return with_pictures(read_content_stream(in), files, files.folder());
}

LoadedContent load_content_text(std::string_view text, const PictureFiles& files) {
    return with_pictures(read_content(text), files, {});
}

} // namespace content
