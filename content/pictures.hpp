// The pictures of a content: where their files are, and the check that each is a PNG or
// JPEG within the limits, decoded by libpng and libjpeg-turbo (never by hand; in the web app
// by the browser), with its size for the views.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/diagnostic.hpp"
#include "content/model.hpp"

namespace content {

/// A picture file may have at most this many bytes, and this many pixels a side.
inline constexpr std::size_t max_picture_bytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::uint32_t max_picture_side = 8192;

/// What a checked picture is.
struct PictureInfo {
    enum class Format : unsigned char { Png, Jpeg };
    Format format = Format::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct DecodedInfo {
    std::optional<PictureInfo> info;
    std::string error; ///< to follow the picture's name: "is no PNG or JPEG picture"
};

/// A picture's file as it was read, or why it could not be.
struct PictureBytes {
    std::optional<std::string> bytes;
    std::string error; ///< why there are none, to follow the picture's name: "cannot be read: HTTP 404"
    /// What a decoder outside the app made of the bytes (the browser's, in the web app), which
    /// the check then takes instead of decoding them again.
    std::optional<DecodedInfo> decoded{};
};

/// Where the pictures of a content are found. A path is what the content writes, relative
/// to the content file; it has already been checked to stay inside the content's folder.
class PictureFiles {
public:
    virtual ~PictureFiles() = default;
    /// The file that a path names, as messages show it: "pictures/logo.png" as a full path or URL.
    [[nodiscard]] virtual std::string shown(std::string_view path) const = 0;
    [[nodiscard]] virtual PictureBytes read(std::string_view path) const = 0;
};

/// The files beside a content file, in its folder or below it: a path that leads out of
/// the folder (through `..` or a symbolic link) is refused.
class FolderPictures final : public PictureFiles {
public:
    explicit FolderPictures(std::filesystem::path folder);
    [[nodiscard]] std::string shown(std::string_view path) const override;
    [[nodiscard]] PictureBytes read(std::string_view path) const override;
    /// The file a path names, when it is one inside the folder.
    [[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view path, std::string* why = nullptr) const;
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }

private:
    std::filesystem::path folder_;
};

/// Files handed over already read, by path: the web page fetches a content's pictures and
/// gives them to the check, so that the page refuses what `screens check` refuses.
class GivenPictures final : public PictureFiles {
public:
    explicit GivenPictures(std::string base = {}) : base_(std::move(base)) {}
    void give(std::string path, PictureBytes read) { files_[std::move(path)] = std::move(read); }
    [[nodiscard]] std::string shown(std::string_view path) const override { return base_ + std::string(path); }
    [[nodiscard]] PictureBytes read(std::string_view path) const override;

private:
    std::string base_;
    std::map<std::string, PictureBytes, std::less<>> files_;
};

/// The checked pictures of a content, by the path that the content writes.
using PictureTable = std::map<std::string, PictureInfo, std::less<>>;

/// Why a path as the content writes it cannot name a picture: empty, absolute, with a `..`
/// or an empty step, a backslash, or a control character. Nothing when it can.
[[nodiscard]] std::optional<std::string> picture_path_problem(std::string_view path);

/// What the bytes are: their format (by the signature), their size, and whether they decode,
/// with the limits applied; `given` is what a decoder outside the app made of them.
[[nodiscard]] DecodedInfo inspect_picture(std::string_view bytes, const DecodedInfo* given = nullptr);

namespace detail {
/// The decoding itself (libpng, libjpeg-turbo), where the build has it.
[[nodiscard]] DecodedInfo decode_picture(PictureInfo::Format format, std::string_view bytes);
[[nodiscard]] DecodedInfo damaged();
} // namespace detail

/// Every path that the content's objects name, in document order, each once.
[[nodiscard]] std::vector<std::string> picture_paths(const Content& content);

/// Checks every picture of the content: each is an error at its place, with the file's
/// path, when it is missing, cannot be read, is no PNG or JPEG, or is beyond a limit. The
/// check stops at the error after the first `max_errors` (0: no limit), and looks at no
/// file after it.
struct PictureCheck {
    std::vector<Diagnostic> errors;
    PictureTable pictures;
    bool stopped = false; ///< there were more errors than `errors` holds
};
[[nodiscard]] PictureCheck check_pictures(const Content& content, const PictureFiles& files, std::size_t max_errors = 0);

} // namespace content
