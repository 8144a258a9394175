// Usage errors of the commands.
#include "app/cli/command.hpp"

#include <ostream>

namespace app::cli {

int usage_error(std::ostream& err, std::string_view command, std::string_view message) {
    const std::string program = command.empty() ? "screens" : "screens " + std::string(command);
    err << program << ": " << message << "\n(" << program << " --help lists the options)\n";
    return exit_usage;
}

} // namespace app::cli
