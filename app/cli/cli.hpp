// The `screens` command line: every command, callable from tests without a process.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::cli {

/// Exit statuses of the command line.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1; ///< a name that is not there, a failed expectation
inline constexpr int exit_usage = 2;   ///< bad usage or bad input

/// Runs `screens ARGS...` (args without the program name).
int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace app::cli
