// `screens play`: the app headless, frame by frame, from a script or typed line by line.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::cli {

/// `screens play [--content FILE] [--start NAME] [--dt SECONDS] [SCRIPT]`. Interactive when
/// no SCRIPT is given and `in` is standard input on a terminal.
int play_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                 std::ostream& err);

/// The same, told whether `in` is a terminal.
int play_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                 std::ostream& err, bool in_is_terminal);

} // namespace app::cli
