// `screens content`, `screens check` and `screens graph`: screen content on the command line.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::cli {

/// Prints the built-in content as a content file.
int content_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
/// `check [FILE]`: every error and warning, a summary line; 1 when there is an error.
int check_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);
/// `graph [FILE]`: the navigation graph as Graphviz DOT; 2 when the content has errors.
int graph_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace app::cli
