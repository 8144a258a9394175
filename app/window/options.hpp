// The command line of screens-app: its options, their parsing and the usage text.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/common/exit_status.hpp"

namespace app::window {

/// What screens-app can come to; its --help lists their exit statuses.
inline constexpr std::array outcomes{Outcome::Done,       Outcome::NotThere,   Outcome::ShotsDiffer, Outcome::NoWindow,
                                     Outcome::NotWritten, Outcome::BadUsage,   Outcome::BadContent,
                                     Outcome::OutOfMemory};

struct Options {
    std::string content_file;   ///< empty: the built-in content
    std::string start;          ///< empty: the content's own start screen
    std::optional<float> scale; ///< the interface scale; none: from the display's DPI
    bool trace = false;         ///< print the host's record to standard output as it happens
    bool layout = false;        ///< print where each control is drawn to standard error
    std::optional<std::size_t> max_errors; ///< stop reading the content after so many; none: the reader's own
    bool watch = false;         ///< reload the content file when it or a picture changes
    std::string shots;          ///< draw every reachable screen into this folder and quit; empty: run
    std::string compare;        ///< with shots: the folder of pictures to compare them with
};

/// What the command line asks for: options to run with, or text to print and a status.
struct ParsedOptions {
    std::optional<Options> options;
    std::string output; ///< --help or --version: printed on standard output, Outcome::Done
    std::string error;  ///< what is wrong with the command line: one line, Outcome::BadUsage
};

/// Parses `screens-app ARGS...` (without the program name). Options may be written as
/// `--content FILE` or `--content=FILE`; each may be given once.
[[nodiscard]] ParsedOptions parse_options(std::span<const std::string_view> args);

} // namespace app::window
