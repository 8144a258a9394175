// `screens-app`: the phone app in a window.
#include <SDL.h> // on Android, SDL's activity calls this main (SDL.h renames it SDL_main)
#include <iostream>
#include <string_view>
#include <vector>

#include "app/common/out_of_memory.hpp"
#include "app/window/window_app.hpp"

int main(int argc, char* argv[]) {
    const int out_error = app::window::open_closed_standard_descriptors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return app::run_within_memory("screens-app", [&] {
        return app::window::run_window_app(args, std::cout, std::cerr, out_error);
    });
}
