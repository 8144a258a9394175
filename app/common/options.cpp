// Rules of the command line that both programs follow.
#include "app/common/options.hpp"

#include <algorithm>
#include <charconv>

namespace app {

// Checks option text as it was typed and words the messages about error limits. An empty optional
// means opposite things here: from the scan of the arguments, that no listed option was left
// empty; from the number conversion, that the text is refused.
std::optional<std::string_view> option_with_empty_value(std::span<const std::string_view> args,
                                                        std::span<const std::string_view> names) {
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        if (arg.size() < 2 || !arg.ends_with('=')) continue;
        const std::string_view name = arg.substr(0, arg.size() - 1);
        if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    }
    return std::nullopt;
}

std::optional<std::size_t> whole_number(std::string_view text) noexcept {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the end
    // test; a sign, or a value too large for size_t, sets error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string max_errors_help(std::string_view what, std::size_t default_limit) {
    return "stop reading " + std::string(what) + " after N errors (default: " + std::to_string(default_limit) +
           "; 0: no limit)";
}

std::string bad_max_errors(std::string_view given) {
    return "bad value '" + std::string(given) + "' for --max-errors; it is a whole number of errors, 0 for no limit";
}

} // namespace app
