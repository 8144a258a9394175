// Checking a content's pictures: their paths, their files, and what stb_image makes of them.
#include "content/pictures.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

// stb_image decodes; only the two formats the app shows are compiled in, and nothing wider
// than the limit is decoded at all.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// A system header: its own warnings are its own.
#include <stb_image.h>

#include "content/escape.hpp"

namespace content {
namespace fs = std::filesystem;

static_assert(max_picture_side == STBI_MAX_DIMENSIONS);

std::optional<std::string> picture_path_problem(std::string_view path) {
    if (path.empty()) return "is empty";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return "holds a control character";
        if (c == '\\') return "holds a backslash; the steps of a path are separated by '/'";
    }
    if (path.front() == '/') return "is absolute; a picture's path is relative to the content file";
    if (path.find(':') != std::string_view::npos && path.find(':') < path.find('/')) {
        return "names a scheme or drive; a picture's path is relative to the content file";
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view step = path.substr(start, end - start);
        if (step == "..") return "leads out of the content's folder ('..')";
        if (step.empty()) return "has an empty step ('//' or a '/' at its end)";
        start = end + 1;
    }
    return std::nullopt;
}

// [SECTION] Files

FolderPictures::FolderPictures(fs::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = ".";
}

std::string FolderPictures::shown(std::string_view path) const {
    return (folder_ / fs::path(std::string(path))).lexically_normal().string();
}

std::optional<fs::path> FolderPictures::resolve(std::string_view path, std::string* why) const {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder_, error);
    if (error) {
        if (why != nullptr) *why = error.message();
        return std::nullopt;
    }
    const fs::path file = fs::weakly_canonical(root / fs::path(std::string(path)), error);
    if (error) {
        if (why != nullptr) *why = error.message();
        return std::nullopt;
    }
    // A symbolic link on the way may lead anywhere: what counts is where the file really is.
    auto step = file.begin();
    for (auto it = root.begin(); it != root.end(); ++it, ++step) {
        if (step == file.end() || *it != *step) {
            if (why != nullptr) *why = "it leads out of the content's folder (through a symbolic link)";
            return std::nullopt;
        }
    }
    return file;
}

PictureBytes FolderPictures::read(std::string_view path) const {
    std::string why;
    const std::optional<fs::path> file = resolve(path, &why);
    if (!file) return {std::nullopt, why};
    std::error_code error;
    const fs::file_status status = fs::status(*file, error);
    if (error || !fs::exists(status)) return {std::nullopt, std::strerror(ENOENT)};
    if (!fs::is_regular_file(status)) return {std::nullopt, "it is no regular file"};
    const std::uintmax_t size = fs::file_size(*file, error);
    if (error) return {std::nullopt, error.message()};
    if (size > max_picture_bytes) {
        return {std::nullopt, "it has " + std::to_string(size) + " bytes; a picture may have at most " +
                                  std::to_string(max_picture_bytes) + " (16 MiB)"};
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) return {std::nullopt, std::strerror(errno != 0 ? errno : EACCES)};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that grew while it was read is read no further than the size it had.
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size) return {std::nullopt, "a read failed"};
    return {std::move(bytes), {}};
}

PictureBytes GivenPictures::read(std::string_view path) const {
    const auto found = files_.find(path);
    if (found == files_.end()) return {std::nullopt, "it was not fetched"};
    return found->second;
}

// [SECTION] Decoding

DecodedInfo inspect_picture(std::string_view bytes) {
    if (bytes.size() > max_picture_bytes) {
        return {std::nullopt, "it has " + std::to_string(bytes.size()) + " bytes; a picture may have at most " +
                                  std::to_string(max_picture_bytes) + " (16 MiB)"};
    }
    constexpr std::string_view png_signature("\x89PNG\r\n\x1A\n", 8);
    constexpr std::string_view jpeg_signature("\xFF\xD8\xFF", 3);
    PictureInfo info;
    if (bytes.starts_with(png_signature)) {
        info.format = PictureInfo::Format::Png;
    } else if (bytes.starts_with(jpeg_signature)) {
        info.format = PictureInfo::Format::Jpeg;
    } else {
        return {std::nullopt, "it is no PNG or JPEG picture"};
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0) {
        const char* reason = stbi_failure_reason();
        if (reason != nullptr && std::strcmp(reason, "too large") == 0) {
            return {std::nullopt, "it is wider or taller than " + std::to_string(max_picture_side) +
                                      " pixels, the most a picture may have a side"};
        }
        return {std::nullopt, std::string("it cannot be decoded: ") + (reason != nullptr ? reason : "unknown reason")};
    }
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(height);
    if (info.width > max_picture_side || info.height > max_picture_side) {
        return {std::nullopt, "it is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                                  " pixels; a picture may have at most " + std::to_string(max_picture_side) + " a side"};
    }
    // The whole picture, once: a file cut short or damaged inside is found now, not on a screen.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 0);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        return {std::nullopt, std::string("it cannot be decoded: ") + (reason != nullptr ? reason : "unknown reason")};
    }
    stbi_image_free(pixels);
    return {info, {}};
}

// [SECTION] The check

namespace {

/// Calls `visit(object, place)` for every object of the content, in document order.
template <class Visit>
void each_object(const std::vector<ObjectSpec>& objects, const Place& list, Visit& visit) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectSpec& object = objects[i];
        const Place place = list.at(i);
        visit(object, place);
        if (!object.children.empty()) each_object(object.children, place.key("children", object.keys.children), visit);
    }
}

template <class Visit>
void each_object(const Content& content, Visit visit) {
    const Place screens = Place().key("screens", content.keys.screens);
    for (const auto& [name, screen] : content.screens) {
        const auto position = content.keys.screen.find(name);
        const Place at = screens.key(name, position != content.keys.screen.end() ? position->second : unread_key);
        each_object(screen.objects, objects_place(at, screen), visit);
    }
}

} // namespace

std::vector<std::string> picture_paths(const Content& content) {
    std::vector<std::string> paths;
    std::set<std::string_view> seen;
    each_object(content, [&](const ObjectSpec& object, const Place&) {
        if (!object.picture.empty() && seen.insert(object.picture).second) paths.push_back(object.picture);
    });
    return paths;
}

PictureCheck check_pictures(const Content& content, const PictureFiles& files) {
    PictureCheck check;
    std::map<std::string, std::string, std::less<>> failed; // path -> why, each file looked at once
    each_object(content, [&](const ObjectSpec& object, const Place& place) {
        if (object.picture.empty()) return;
        const std::string& path = object.picture;
        const Place at = place.key("picture", object.keys.picture);
        auto error = [&](const std::string& message) {
            check.errors.push_back(Diagnostic{Severity::Error, at, message});
        };
        if (const auto problem = picture_path_problem(path)) {
            error("the picture path " + in_quotes(path) + " " + *problem + ", inside its folder");
            return;
        }
        if (check.pictures.contains(path)) return;
        auto found = failed.find(path);
        if (found == failed.end()) {
            std::string why;
            const PictureBytes read = files.read(path);
            if (!read.bytes) {
                why = "cannot be read: " + read.error;
            } else if (DecodedInfo decoded = inspect_picture(*read.bytes); decoded.info) {
                check.pictures.emplace(path, *decoded.info);
                return;
            } else {
                why = "cannot be shown: " + decoded.error;
            }
            found = failed.emplace(path, std::move(why)).first;
        }
        error("the picture " + in_quotes(path) + " (" + escaped(files.shown(path)) + ") " + found->second);
    });
    return check;
}

} // namespace content
