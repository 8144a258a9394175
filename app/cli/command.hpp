// What every command of the command line is handed, and how it reports bad usage.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/cli.hpp"
#include "app/common/out_of_memory.hpp" // Doing: what an out-of-memory line names
#include "content/escape.hpp" // content::escaped and in_quotes: how a message shows outside text

namespace app::cli {

/// The streams of a run and the process they belong to.
struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Process process;
};

/// Prints "screens COMMAND: message" and which --help lists `what` (the options) to err; gives
/// the status of Outcome::BadUsage.
int usage_error(std::ostream& err, std::string_view command, std::string_view message,
                std::string_view what = "the options");

} // namespace app::cli
