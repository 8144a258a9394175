// Reading a whole text, bounded.
#include "content/text_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "content/escape.hpp"

namespace content {
namespace {

std::string limit_text(const TextLimit& limit) {
    std::string text = std::to_string(limit.bytes) + " bytes";
    constexpr std::size_t mebibyte = std::size_t{1024} * 1024;
    if (limit.bytes % mebibyte == 0) text += " (" + std::to_string(limit.bytes / mebibyte) + " MiB)";
    return text;
}

TextRead refused(std::string error, std::string reason) {
    return TextRead{std::nullopt, std::move(error), std::move(reason)};
}

/// read_text_stream, with room made at once for the `expected` bytes of a file.
TextRead read_text(std::istream& in, const TextLimit& limit, std::size_t expected) {
    // Read no further than past the limit, whatever the source claims to be.
    std::string text;
    // Room for a file's size is made at once (touched only as it fills): a text that grew by
    // doubling would be copied, and held twice meanwhile.
    if (expected > 0 && expected <= limit.bytes) text.reserve(expected);
    errno = 0;
    // Nothing to read (an empty script, or a failed read) makes no buffer.
    const bool empty = in.peek() == std::istream::traits_type::eof();
    // Off the stack, and not zeroed: only the pages that a read fills are ever touched.
    constexpr std::size_t chunk = 64 * 1024;
    const std::unique_ptr<char[]> buffer(empty ? nullptr : new char[chunk]);
    while (!empty && in && text.size() <= limit.bytes) {
        in.read(buffer.get(), static_cast<std::streamsize>(chunk));
        text.append(buffer.get(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        const std::string reason = errno != 0 ? std::strerror(errno) : "a read failed";
        return refused("the " + std::string(limit.noun) + " cannot be read: " + reason, reason);
    }
    if (text.size() > limit.bytes) {
        std::string reason = "the " + std::string(limit.noun) + " is larger than " + limit_text(limit) + ", the most " +
                             std::string(limit.kind) + " may have";
        return refused(reason, reason);
    }
    return TextRead{std::move(text), {}, {}};
}

} // namespace

std::string too_large(std::size_t size, const TextLimit& limit) {
    return "the " + std::string(limit.noun) + " has " + std::to_string(size) + " bytes; " + std::string(limit.kind) +
           " may have at most " + limit_text(limit);
}

TextRead read_text_file(const std::string& path, const TextLimit& limit) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        const std::string reason = std::strerror(EISDIR);
        return refused("cannot read " + in_quotes(path) + ": " + reason, reason);
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int cause = errno;
        const std::string reason = cause != 0 ? std::strerror(cause) : "no such file, or not readable";
        return refused("cannot open " + in_quotes(path) + ": " + reason, reason);
    }
    const auto size = fs::file_size(path, error);
    if (!error && size > limit.bytes) {
        std::string reason = too_large(static_cast<std::size_t>(size), limit);
        return refused(reason, reason);
    }
    return read_text(file, limit, error ? 0 : static_cast<std::size_t>(size));
}

TextRead read_text_stream(std::istream& in, const TextLimit& limit) { return read_text(in, limit, 0); }

} // namespace content
