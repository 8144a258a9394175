// The window's screen change with pictures: three screens of ten 1-megapixel JPEG photographs
// each, shown in turn, so that every change finds its pictures gone (only the open and the
// last screen keep theirs) and decodes all ten anew. Each frame makes textures for the
// decoded ones within the frame's upload budget and draws the rest as boxes, as the window
// does, into SDL's software renderer (the one Xvfb gives the window: no display needed).
// Prints the time from the change to the first frame presented, the longest frame while the
// pictures come in, and the time until all ten are drawn; then what the texts of a new screen
// cost the first frame (laid out and made into textures, nothing cached): the example's
// languages, and a screen of 100 labels. Measures and reports; asserts nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imgui.h"

#include "app/window/picture_cache.hpp"
#include "app/window/shaped_text.hpp"
#include "app/window/text_cache.hpp"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int side = 1000;          // 1 megapixel
constexpr int pictures_a_screen = 10;
constexpr int screens = 3;
constexpr int column = 396;         // the window's column at scale 1
constexpr double upload_budget = 0.004; // what the window gives uploads in a frame

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// A photograph's worth of detail: smooth colour with noise, which JPEG keeps at its usual size.
void write_photo(const fs::path& path, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-24, 24);
    SDL_LockSurface(s);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < side; ++x) {
            const auto channel = [&](int base) { return static_cast<Uint32>(std::clamp(base + noise(random), 0, 255)); };
            row[x] = 0xFF000000U | channel(x * 255 / side) << 16 | channel(y * 255 / side) << 8 |
                     channel(static_cast<int>((seed * 37) % 255));
        }
    }
    SDL_UnlockSurface(s);
    IMG_SaveJPG(s, path.c_str(), 85);
    SDL_FreeSurface(s);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int changes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    if (SDL_Init(0) != 0) return 1;
    const fs::path folder = fs::temp_directory_path() / ("picture_screens_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::vector<std::string>> paths(screens);
    std::uintmax_t bytes = 0;
    for (int s = 0; s < screens; ++s) {
        for (int i = 0; i < pictures_a_screen; ++i) {
            const std::string name = "p" + std::to_string(s) + "_" + std::to_string(i) + ".jpg";
            write_photo(folder / name, static_cast<unsigned>(s * 100 + i));
            bytes += fs::file_size(folder / name);
            paths[static_cast<std::size_t>(s)].push_back(name);
        }
    }

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 420, 860, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    const content::FolderPictures files(folder);
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    std::vector<double> first_frames, longest_frames, all_drawn, frames_to_all, show_times;
    std::size_t peak_bytes = 0;
    {
        app::window::PictureCache cache(files, [&] {
            const std::lock_guard lock(mutex);
            ++wakes;
            woken.notify_all();
        });
        for (int change = 0; change < changes; ++change) {
            const std::vector<std::string>& shown = paths[static_cast<std::size_t>(change % screens)];
            const Clock::time_point start = Clock::now();
            cache.show_screen(shown);
            show_times.push_back(ms(Clock::now() - start));
            double longest = 0.0;
            int frames = 0;
            for (bool first = true;; first = false) {
                const Clock::time_point frame = Clock::now();
                const bool more = cache.upload(renderer, upload_budget);
                SDL_SetRenderDrawColor(renderer, 0x1E, 0x24, 0x30, 0xFF);
                SDL_RenderClear(renderer);
                int ready = 0;
                int y = 0;
                for (const std::string& path : shown) {
                    const app::window::DrawnSize size = app::window::drawn_size(side, side, column, 1.0F);
                    const SDL_Rect to{12, y, static_cast<int>(size.width), static_cast<int>(size.height)};
                    y += to.h + 8;
                    const app::window::PictureState state = cache.state(path);
                    // What is out of sight is not drawn, as in the window.
                    if (to.y >= target->h) {
                        ready += state.is == app::window::PictureState::Is::Ready ? 1 : 0;
                        continue;
                    }
                    if (state.is == app::window::PictureState::Is::Ready) {
                        SDL_RenderCopy(renderer, state.texture, nullptr, &to);
                        ++ready;
                    } else {
                        SDL_SetRenderDrawColor(renderer, 0x2F, 0x3B, 0x52, 0xFF);
                        SDL_RenderFillRect(renderer, &to);
                    }
                }
                SDL_RenderPresent(renderer);
                const Clock::time_point end = Clock::now();
                ++frames;
                if (first) first_frames.push_back(ms(end - start));
                longest = std::max(longest, ms(end - frame));
                if (ready == pictures_a_screen) {
                    all_drawn.push_back(ms(end - start));
                    break;
                }
                // Idle as the window is: asleep until the worker wakes it, unless textures wait.
                if (!more) {
                    std::unique_lock lock(mutex);
                    const int seen = wakes;
                    woken.wait_for(lock, std::chrono::milliseconds(100), [&] { return wakes != seen; });
                }
            }
            peak_bytes = std::max(peak_bytes, cache.texture_bytes());
            longest_frames.push_back(longest);
            frames_to_all.push_back(frames);
        }
    }

    // The texts of a new screen, nothing cached: each is laid out and its lines drawn.
    const app::window::FontSet fonts(1.0F);
    const app::window::TextShaper shaper(fonts);
    const std::vector<std::string> languages = {
        "Hello! Every screen can carry its own words, in any script.", "Привет! Каждый экран может нести свои слова.",
        "مرحبا! يمكن لكل شاشة أن تحمل كلماتها الخاصة.", "你好！每个屏幕都可以有自己的文字。", "👋 🌍 📱 ✨"};
    std::vector<std::string> labels;
    for (int i = 0; i < 100; ++i)
        labels.push_back("ltr_" + std::to_string(10 + i) + "_00");
    const auto first_frame_of = [&](const std::vector<std::string>& texts) {
        std::vector<double> times;
        for (int run = 0; run < 21; ++run) {
            app::window::TextCache cache(shaper, renderer);
            const Clock::time_point start = Clock::now();
            ImDrawList list(ImGui::GetDrawListSharedData());
            list._ResetForNewFrame();
            list.PushClipRect(ImVec2(0, 0), ImVec2(420, 860));
            float y = 0.0F;
            for (const std::string& text : texts) {
                const auto& shaped = cache.layout(text, column, app::window::TextStyle::Body);
                cache.draw(list, text, column, app::window::TextStyle::Body, 0xFFF0F0F0, ImVec2(12, y),
                           ImVec4(0, 0, 420, 860));
                y += static_cast<float>(shaped.height) + 8.0F;
            }
            times.push_back(ms(Clock::now() - start));
        }
        return median(times);
    };
    ImGui::CreateContext();
    const double languages_ms = first_frame_of(languages);
    const double labels_ms = first_frame_of(labels);
    ImGui::DestroyContext();

    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    fs::remove_all(folder);
    SDL_Quit();

    std::printf("picture screens: %d changes among %d screens of %d JPEG pictures of %dx%d (%.0f KB each on average), "
                "%d hardware threads\n",
                changes, screens, pictures_a_screen, side, side,
                static_cast<double>(bytes) / (screens * pictures_a_screen) / 1024.0, static_cast<int>(std::thread::hardware_concurrency()));
    std::printf("  change to first frame presented:  median %6.2f ms, max %6.2f ms  (goal: within 16 ms)\n",
                median(first_frames), *std::max_element(first_frames.begin(), first_frames.end()));
    std::printf("  of which the change itself (the cache told of the new screen): median %6.2f ms, max %6.2f ms\n",
                median(show_times), *std::max_element(show_times.begin(), show_times.end()));
    std::printf("  longest frame while they come in: median %6.2f ms, max %6.2f ms\n", median(longest_frames),
                *std::max_element(longest_frames.begin(), longest_frames.end()));
    std::printf("  change to all ten drawn:          median %6.1f ms, max %6.1f ms, in a median of %.0f frames\n",
                median(all_drawn), *std::max_element(all_drawn.begin(), all_drawn.end()), median(frames_to_all));
    std::printf("  textures held at most: %.1f MB (the open and the last screen)\n",
                static_cast<double>(peak_bytes) / 1e6);
    std::printf("texts of a new screen, laid out and drawn with nothing cached (median of 21):\n");
    std::printf("  the example's five languages: %6.2f ms\n", languages_ms);
    std::printf("  100 labels (the first 30 in sight are drawn): %6.2f ms\n", labels_ms);
    return 0;
}
