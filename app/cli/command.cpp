// Usage errors, printable text and whole inputs for the commands.
#include "app/cli/command.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

namespace app::cli {

int usage_error(std::ostream& err, std::string_view command, std::string_view message) {
    const std::string program = command.empty() ? "screens" : "screens " + std::string(command);
    err << program << ": " << message << "\n(" << program << " --help lists the options)\n";
    return exit_usage;
}

std::string printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            std::array<char, 5> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            shown += hex.data();
        }
    }
    return shown;
}

namespace {

std::string size_limit(std::size_t limit) {
    return "it is larger than the limit of " + std::to_string(limit / (1024 * 1024)) + " MiB";
}

} // namespace

Input read_all(std::istream& in, std::size_t limit) {
    // No further than past the limit, whatever the source claims to be.
    std::string text;
    std::array<char, 64 * 1024> buffer{};
    errno = 0;
    while (in && text.size() <= limit) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return Input{std::nullopt, errno != 0 ? std::strerror(errno) : "a read failed"};
    if (text.size() > limit) return Input{std::nullopt, size_limit(limit)};
    return Input{std::move(text), {}};
}

Input read_file(const std::string& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Input{std::nullopt, std::strerror(errno)};
    return read_all(file, limit);
}

} // namespace app::cli
