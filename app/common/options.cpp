// Rules of the command line that both programs follow.
#include "app/common/options.hpp"

#include <algorithm>

namespace app {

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

} // namespace app
