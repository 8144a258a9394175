// screens-app: the phone app in a window, on SDL2 and Dear ImGui.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::window {

/// Runs `screens-app ARGS...` (without the program name) until the app quits or its window
/// is closed. The trace goes to `out`; usage, content errors and the missing display to `err`.
int run_window_app(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace app::window
