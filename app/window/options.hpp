// The command line of screens-app: its options, their parsing and the usage text.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app::window {

/// Exit statuses of screens-app.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1; ///< no display, or the window could not be made
inline constexpr int exit_usage = 2;   ///< bad usage or bad content

struct Options {
    std::string content_file;   ///< empty: the built-in content
    std::string start;          ///< empty: the content's own start screen
    std::optional<float> scale; ///< the interface scale; none: from the display's DPI
    bool trace = false;         ///< print the host's record to standard output as it happens
    bool layout = false;        ///< print where each control is drawn to standard error
};

/// What the command line asks for: options to run with, or text to print and a status.
struct ParsedOptions {
    std::optional<Options> options;
    std::string output; ///< --help or --version: printed on standard output, status 0
    std::string error;  ///< what is wrong with the command line: one line, status 2
};

/// Parses `screens-app ARGS...` (without the program name). Options may be written as
/// `--content FILE` or `--content=FILE`; each may be given once.
[[nodiscard]] ParsedOptions parse_options(std::span<const std::string_view> args);

} // namespace app::window
