// Usage errors and printable text for the commands.
#include "app/cli/command.hpp"

#include <array>
#include <cstdio>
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

} // namespace app::cli
