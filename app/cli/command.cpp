// Usage errors of the commands.
#include "app/cli/command.hpp"

#include <ostream>

#include "app/common/options.hpp"
#include "content/reader.hpp"

namespace app::cli {

// An empty command stands for the program itself, as in "(screens --help lists the commands)". The
// message is written as it stands, so callers quote or escape user text first.
int usage_error(std::ostream& err, std::string_view command, std::string_view message, std::string_view what) {
    const std::string program = command.empty() ? "screens" : "screens " + std::string(command);
    err << program << ": " << message << "\n(" << program << " --help lists " << what << ")\n";
    return exit_status(Outcome::BadUsage);
}

std::optional<std::size_t> ErrorLimit::value(std::string_view command, std::ostream& err) const {
    if (!written) return content::default_max_errors;
    // A value that does not parse falls through to the usage error; the caller must then stop with
    // BadUsage.
    if (const std::optional<std::size_t> limit = app::whole_number(*written)) return limit;
    (void)usage_error(err, command, app::bad_max_errors(content::escaped(*written)));
    return std::nullopt;
}

} // namespace app::cli
