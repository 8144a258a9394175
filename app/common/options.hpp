// Rules of the command line that both programs follow, whatever parses the rest.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace app {

/// The first of `names` given as "NAME=" with nothing after the '=', before any "--".
/// CLI11 reads "--start= main_menu" as "--start main_menu", so that a value left empty by
/// mistake would take the next argument; such an option needs a value instead.
[[nodiscard]] std::optional<std::string_view> option_with_empty_value(std::span<const std::string_view> args,
                                                                      std::span<const std::string_view> names);

} // namespace app
