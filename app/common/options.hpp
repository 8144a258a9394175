// Rules of the command line that both programs follow, whatever parses the rest.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

/// The first of `names` given as "NAME=" with nothing after the '=', before any "--".
/// CLI11 reads "--start= main_menu" as "--start main_menu", so that a value left empty by
/// mistake would take the next argument; such an option needs a value instead.
[[nodiscard]] std::optional<std::string_view> option_with_empty_value(std::span<const std::string_view> args,
                                                                      std::span<const std::string_view> names);

/// A whole number as an option writes it (digits only), or none.
[[nodiscard]] std::optional<std::size_t> whole_number(std::string_view text) noexcept;

/// What `--max-errors N` of a program that reads a content file says in its help, and why a
/// value (as a message quotes it) that is no whole number is refused.
[[nodiscard]] std::string max_errors_help(std::string_view what, std::size_t default_limit);
[[nodiscard]] std::string bad_max_errors(std::string_view given);
/// What follows the line that says that the reading stopped at the limit.
inline constexpr std::string_view max_errors_hint = " (--max-errors N sets the limit, 0 for none)";

} // namespace app
