// The `screens` command line: every command, callable from tests without a process.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::cli {

/// Exit statuses of the command line.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1; ///< a name that is not there, a failed expectation, output not written
inline constexpr int exit_usage = 2;   ///< bad usage or bad input
inline constexpr int exit_interrupted = 130; ///< stopped by Ctrl-C (128 + SIGINT), as shells count it

/// What the process around a run is like; tests run commands in process with the defaults.
struct Process {
    bool stdin_is_terminal = false; ///< `play` with no SCRIPT is interactive then
    bool catches_interrupt = false; ///< `play` stops its frames on Ctrl-C (SIGINT)
};

/// Runs `screens ARGS...` (args without the program name).
int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err,
        Process process = {});

} // namespace app::cli
