// `screens play`: the app headless, frame by frame, from a script or typed line by line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/cli/command.hpp"
#include "content/text_file.hpp"

namespace app::cli {

/// Longer scripts are refused before any line runs.
inline constexpr std::size_t max_script_size = std::size_t{16} * 1024 * 1024;
inline constexpr content::TextLimit script_limit{max_script_size, "script", "a script"};

struct PlayOptions {
    std::optional<std::string> content_file; ///< "-": standard input, when the script is a file
    std::optional<std::string> start;
    std::optional<std::string> frame_time; ///< as written: checked by the script's own rule
    std::optional<std::string> script;
    std::optional<std::string> cover;   ///< --cover[=FORMAT]: "true" when no format is given
    std::optional<std::string> compare; ///< --compare TRACE
    ErrorLimit max_errors; ///< for the content and the script each
};

/// `screens play [--content FILE] [--start NAME] [--dt SECONDS] [SCRIPT]`. Interactive when
/// no SCRIPT is given and standard input is a terminal.
int play_command(const PlayOptions& options, const Io& io);

/// The script commands, one a line, for `screens play --help`.
[[nodiscard]] std::string script_help();

} // namespace app::cli
