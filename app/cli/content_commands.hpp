// `screens content`, `screens check` and `screens graph`: screen content on the command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/cli/command.hpp"

namespace app::cli {

/// Prints the built-in content as a content file.
int content_command(const Io& io);
struct CheckOptions {
    std::optional<std::string> file;
    ErrorLimit max_errors;
};
/// `check [FILE]`: every error and warning, a summary line; 1 when there is an error.
int check_command(const CheckOptions& options, const Io& io);

struct GraphOptions {
    std::optional<std::string> file;
    ErrorLimit max_errors;
    std::optional<std::string> from; ///< only the part of the graph reached from this screen
    std::optional<std::string> depth; ///< ... in at most this many moves (as written)
};
/// `graph [FILE]`: the navigation graph as Graphviz DOT; 2 when the content has errors.
int graph_command(const GraphOptions& options, const Io& io);

} // namespace app::cli
