// Usage errors of the commands.
#include "app/cli/command.hpp"

#include <charconv>
#include <ostream>

#include "content/reader.hpp"

namespace app::cli {

int usage_error(std::ostream& err, std::string_view command, std::string_view message, std::string_view what) {
    const std::string program = command.empty() ? "screens" : "screens " + std::string(command);
    err << program << ": " << message << "\n(" << program << " --help lists " << what << ")\n";
    return exit_status(Outcome::BadUsage);
}

std::optional<std::size_t> whole_number(std::string_view text) noexcept {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::size_t> ErrorLimit::value(std::string_view command, std::ostream& err) const {
    if (!written) return content::default_max_errors;
    if (const std::optional<std::size_t> limit = whole_number(*written)) return limit;
    (void)usage_error(err, command,
                      "bad value " + content::in_quotes(*written) +
                          " for --max-errors; it is a whole number of errors, 0 for no limit");
    return std::nullopt;
}

} // namespace app::cli
