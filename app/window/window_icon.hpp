// The app's icon on the window: its title bar, the task switcher.
#pragma once

struct SDL_Window;

namespace app::window {

/// Gives the window the app's icon; a build without one leaves the window as it is.
void set_window_icon(SDL_Window* window);

} // namespace app::window
