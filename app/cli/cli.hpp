// The `screens` command line: every command, callable from tests without a process.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

#include "app/common/exit_status.hpp" // every command ends by its rule

namespace app::cli {

/// What the process around a run is like; tests run commands in process with the defaults.
struct Process {
    bool stdin_is_terminal = false; ///< `play` with no SCRIPT is interactive then
    bool catches_interrupt = false; ///< `play` stops its frames on Ctrl-C (SIGINT)
};

/// Runs `screens ARGS...` (args without the program name).
int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err,
        Process process = {});

} // namespace app::cli
