// Usage errors of the commands.
#include "app/cli/command.hpp"

#include <ostream>

namespace app::cli {

int usage_error(std::ostream& err, std::string_view command, std::string_view message, std::string_view what) {
    const std::string program = command.empty() ? "screens" : "screens " + std::string(command);
    err << program << ": " << message << "\n(" << program << " --help lists " << what << ")\n";
    return exit_status(Outcome::BadUsage);
}

} // namespace app::cli
