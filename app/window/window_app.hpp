// screens-app: the phone app in a window, on SDL2 and Dear ImGui.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::window {

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, before SDL opens its
/// own files and sockets, which would take their numbers and get the trace or the log. Gives
/// EBADF when standard output was closed (writing to it must still fail), else 0.
[[nodiscard]] int open_closed_standard_descriptors() noexcept;

/// Runs `screens-app ARGS...` (without the program name) until the app quits or its window
/// is closed. The trace, the help and the version go to `out`, whose writes fail with
/// `out_error` when it is not 0; usage, content errors and the missing display to `err`.
/// Output that could not be written is one line on `err` (none for a reader that went away)
/// and status 1.
int run_window_app(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, int out_error = 0);

} // namespace app::window
