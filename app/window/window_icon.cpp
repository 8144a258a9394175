// The app's icon on the window, decoded from the PNG that the build holds (assets/) with
// Debian's stb_image.
#include "app/window/window_icon.hpp"

#include <SDL.h>
#include <stb_image.h>

#include <memory>

#include "assets/embedded.hpp"

namespace app::window {

void set_window_icon(SDL_Window* window) {
    const auto png = assets::window_icon_png();
    if (png.empty()) return;
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon); // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

} // namespace app::window
