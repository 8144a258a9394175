// Checking a content's pictures: their paths, their files, and what stb_image makes of them.
#include "content/pictures.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "content/escape.hpp"

namespace content {
namespace fs = std::filesystem;


namespace {

std::string too_many_bytes(std::uintmax_t size) {
    return "has " + std::to_string(size) + " bytes; a picture may have at most " + std::to_string(max_picture_bytes) +
           " (16 MiB)";
}

} // namespace

// Judges the text of the path alone and touches no file; links are left to
// FolderPictures::resolve. The answer is the end of a sentence that begins with the path, or
// nothing when the path is acceptable.
std::optional<std::string> picture_path_problem(std::string_view path) {
    if (path.empty()) return "is empty";
    for (const char c : path) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would count as below
        // 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return "holds a control character";
        if (c == '\\') return "holds a backslash; the steps of a path are separated by '/'";
    }
    if (path.front() == '/') return "is absolute";
    // A colon counts only before the first slash: "C:/a.png" is refused and "a/b:c.png" passes.
    // Without a slash the second find gives npos, which is beyond every position, so "c:a.png" is
    // refused too.
    if (path.find(':') != std::string_view::npos && path.find(':') < path.find('/')) return "names a scheme or a drive";
    std::size_t start = 0;
    // The bound is inclusive so that a slash at the end is noticed: in "a/" the second step starts
    // at 2, the size, and is empty. Without that slash, start ends at size + 1 and the loop is
    // over. Only a whole step of ".." is refused, so "a..b.png" passes.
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
    // Works on the text alone, so a message can name a file that does not exist; "./a.png" is
    // shown as "a.png".
    return (folder_ / fs::path(std::string(path))).lexically_normal().string();
}

std::optional<fs::path> FolderPictures::resolve(std::string_view path, std::string* why) const {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder_, error);
    if (error) {
        if (why != nullptr) *why = error.message();
        return std::nullopt;
    }
    // weakly_canonical follows the links in the part that exists and accepts a missing rest, so a
    // missing file gets through here and is reported by read().
    const fs::path file = fs::weakly_canonical(root / fs::path(std::string(path)), error);
    if (error) {
        if (why != nullptr) *why = error.message();
        return std::nullopt;
    }
    // A symbolic link on the way may lead anywhere: what counts is where the file really is.
    auto step = file.begin();
    // Compared step by step, not as text: below the root /data/game, /data/game/a.png passes,
    // while /data/game2/a.png is refused although its text begins the same way.
    for (auto it = root.begin(); it != root.end(); ++it, ++step) {
        if (step == file.end() || *it != *step) {
            if (why != nullptr) *why = "leads out of the content's folder through a symbolic link";
            return std::nullopt;
        }
    }
    return file;
}

PictureBytes FolderPictures::read(std::string_view path) const {
    std::string why;
    const std::optional<fs::path> file = resolve(path, &why);
    if (!file) return {std::nullopt, why};
    auto unreadable = [](const std::string& reason) { return PictureBytes{std::nullopt, "cannot be read: " + reason}; };
    std::error_code error;
    const fs::file_status status = fs::status(*file, error);
    if (error || !fs::exists(status)) return unreadable(std::strerror(ENOENT));
    // Refused before it is opened: opening a pipe could block, and a folder has no bytes to read.
    if (!fs::is_regular_file(status)) return {std::nullopt, "is no regular file"};
    const std::uintmax_t size = fs::file_size(*file, error);
    if (error) return unreadable(error.message());
    // Checked before the buffer is allocated, so the limit bounds the memory too.
    if (size > max_picture_bytes) return {std::nullopt, too_many_bytes(size)};
    // Cleared so that a value left by an earlier call is not reported as the reason; if opening
    // fails and sets none, EACCES stands in.
    errno = 0;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return unreadable(std::strerror(errno != 0 ? errno : EACCES));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Asks for exactly the measured size. A file that has shrunk since then gives a smaller gcount
    // and is refused below.
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that grew while it was read is read no further than the size it had.
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size) return unreadable("a read failed");
    return {std::move(bytes), {}};
}

PictureBytes GivenPictures::read(std::string_view path) const {
    const auto found = files_.find(path);
    if (found == files_.end()) return {std::nullopt, "was not fetched"};
    return found->second;
}

// [SECTION] Decoding


DecodedInfo inspect_picture(std::string_view bytes, const DecodedInfo* given) {
    if (bytes.size() > max_picture_bytes) return {std::nullopt, too_many_bytes(bytes.size())};
    constexpr std::string_view png_signature("\x89PNG\r\n\x1A\n", 8);
    constexpr std::string_view jpeg_signature("\xFF\xD8\xFF", 3);
    PictureInfo info;
    // The first bytes decide the format, not the file's extension: a JPEG named "a.png" is treated
    // as a JPEG.
    if (bytes.starts_with(png_signature)) {
        info.format = PictureInfo::Format::Png;
    } else if (bytes.starts_with(jpeg_signature)) {
        info.format = PictureInfo::Format::Jpeg;
    } else {
        return {std::nullopt, "is no PNG or JPEG picture"};
    }
    // With a decoding made elsewhere, only the size is taken from it; the format stays the one
    // that the signature showed. The size must meet the same limit as in the built-in decoder.
    if (given != nullptr) {
        // A failure that came without words gets the common message.
        if (!given->info) return given->error.empty() ? detail::damaged() : *given;
        info.width = given->info->width;
        info.height = given->info->height;
        if (info.width == 0 || info.height == 0) return detail::damaged();
        if (info.width > max_picture_side || info.height > max_picture_side) {
            return {std::nullopt, "is " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                                      " pixels; a picture may have at most " + std::to_string(max_picture_side) + " a side"};
        }
        return {info, {}};
    }
#if SCREENS_DECODES_PICTURES
    // The whole picture, once: a file cut short or damaged inside is found now, not on a screen.
    return detail::decode_picture(info.format, bytes);
#else
    return {std::nullopt, "cannot be decoded here: the page decodes pictures"};
#endif
}

DecodedInfo detail::damaged() {
    // Without the decoder's own words, which differ between the libraries and the browser:
    // every front end says the same of one file.
    return {std::nullopt, "is damaged and cannot be decoded"};
}

// [SECTION] The check

namespace {

/// Calls `visit(object, place)` for every object of the content, in document order.
template <class Visit>
void each_object(const std::vector<ObjectSpec>& objects, const Place& list, Visit& visit) {
    // An object is visited before its children, and the children before its next sibling.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectSpec& object = objects[i];
        const Place place = list.at(i);
        visit(object, place);
        if (!object.children->empty()) each_object(*object.children, place.key("children", object.keys.children), visit);
    }
}

template <class Visit>
void each_object(const Content& content, Visit visit) {
    const Place screens = Place().key("screens", content.keys.screens);
    for (const auto& [name, screen] : content.screens) {
        const auto position = content.keys.screen.find(name);
        // A screen without a recorded position, as in content made in code, is placed with
        // unread_key.
        const Place at = screens.key(name, position != content.keys.screen.end() ? position->second : unread_key);
        each_object(screen.objects, objects_place(at, screen), visit);
    }
}

} // namespace

std::vector<std::string> picture_paths(const Content& content) {
    std::vector<std::string> paths;
    // The views point into the content's own strings, which stay put during the walk. Paths keep
    // the order of first use: a, b, a gives a, b.
    std::set<std::string_view> seen;
    each_object(content, [&](const ObjectSpec& object, const Place&) {
        const std::string& path = object.material->picture;
        if (!path.empty() && seen.insert(path).second) paths.push_back(path);
    });
    return paths;
}

PictureCheck check_pictures(const Content& content, const PictureFiles& files, std::size_t max_errors) {
    PictureCheck check;
    // A bad file is read once but reported at each object that shows it: three uses make one read
    // and three errors.
    std::map<std::string, std::string, std::less<>> failed; // path -> why, each file looked at once
    each_object(content, [&](const ObjectSpec& object, const Place& place) {
        const std::string& path = object.material->picture;
        // The walk cannot be broken off from here, so after the stop each further visit returns at
        // once.
        if (path.empty() || check.stopped) return;
        const Place at = place.key("picture", object.keys.picture);
        auto error = [&](const std::string& message) {
            // With a limit of 2, the third error sets `stopped` and is not stored; exactly two
            // errors leave it false.
            if (max_errors != 0 && check.errors.size() == max_errors) {
                check.stopped = true;
                return;
            }
            check.errors.push_back(Diagnostic{Severity::Error, at, message});
        };
        if (const auto problem = picture_path_problem(path)) {
            error("the picture path " + in_quotes(path) + " " + *problem +
                  "; a picture's path is relative to the content file and stays inside its folder");
            return;
        }
        // Already read and found good, so another use needs no second read or decoding.
        if (check.pictures.contains(path)) return;
        auto found = failed.find(path);
        if (found == failed.end()) {
            std::string why;
            const PictureBytes read = files.read(path);
            if (!read.bytes) {
                why = read.error;
            } else if (DecodedInfo decoded = inspect_picture(*read.bytes, read.decoded ? &*read.decoded : nullptr);
                       decoded.info) {
                check.pictures.emplace(path, *decoded.info);
                return;
            } else {
                why = std::move(decoded.error);
            }
            found = failed.emplace(path, std::move(why)).first;
        }
        // Reached for a fresh failure and a remembered one alike; `found` points at the reason in
        // both cases.
        error("the picture " + in_quotes(path) + " (" + escaped(files.shown(path)) + ") " + found->second);
    });
    return check;
}

} // namespace content
