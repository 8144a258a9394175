// Usage text and usage errors of the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace app::cli {

/// The whole usage text.
void print_usage(std::ostream& out);
/// Prints "screens CMD: message" and the usage to err; returns exit_usage.
int usage_error(std::ostream& err, std::string_view command, std::string_view message);
/// The text with bytes outside printable ASCII shown as \xNN, safe to print in a message.
[[nodiscard]] std::string printable(std::string_view text);

} // namespace app::cli
