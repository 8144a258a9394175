// screens-app: the SDL2 window, its event loop and the services that the app's events reach.
//
// [SECTION] Content    the content file, through the one reader of content/ (an Android build
//                      would hand read_content_stream a stream over its assets)
// [SECTION] Platform   links and the log, through SDL
// [SECTION] Window     the SDL window and renderer and the Dear ImGui context, in one owner
// [SECTION] Loop       events to the host, frames, and waiting while nothing happens
// [SECTION] Entry      the command line, the checks before the window, the run
#include "app/window/window_app.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/window/draw.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/options.hpp"
#include "app/window/pointer.hpp"
#include "app/window/screen_view.hpp"
#include "app/window/sink.hpp"
#include "content/default_content.hpp"
#include "content/escape.hpp"
#include "content/reader.hpp"
#include "content/stage.hpp"
#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "navigation/loader_bases.hpp"

namespace app::window {
namespace {

constexpr std::string_view program = "screens-app";

// A phone held upright; the height gives way on a smaller desktop screen.
constexpr int window_width = 420;
constexpr int window_height = 860;
constexpr int smallest_height = 480;

// While nothing happens the loop sleeps until an event comes; the timeout only bounds a
// sleep that an event should have ended.
constexpr int idle_wait_ms = 1000;
// While something is held or moves and the renderer does not wait for the display, frames
// come this often.
constexpr double busy_frame_seconds = 1.0 / 60.0;
// How far (at scale 1, in pixels) a pointer moves before its press becomes a scroll.
constexpr float drag_distance = 8.0F;

// The background behind Dear ImGui's window, as the renderer clears to it.
constexpr std::array<Uint8, 3> clear_colour = {0x1E, 0x24, 0x30};

// [SECTION] Content

// The content of the command line, or nullopt after printing why it cannot be used.
std::optional<content::Content> load_content(const std::string& path, std::ostream& err) {
    // A file that cannot be read is one line; a document with faults, each fault on its own.
    const content::TextRead read = content::read_text_file(path, content::document_limit);
    if (!read.text) {
        err << program << ": " << read.error << '\n';
        return std::nullopt;
    }
    content::ReadResult result = content::read_content(*read.text);
    for (const content::Diagnostic& diagnostic : result.diagnostics)
        err << content::format(diagnostic, path) << '\n';
    if (!result.content || content::has_errors(result.diagnostics)) {
        err << program << ": the content file " << content::in_quotes(path) << " was not loaded\n";
        return std::nullopt;
    }
    return std::move(result.content);
}

// [SECTION] Platform

class SdlPlatform final : public Platform {
public:
    void open_link(std::string_view link) override {
        const std::string url(link);
        if (SDL_OpenURL(url.c_str()) != 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "the system could not open %s: %s", url.c_str(),
                        SDL_GetError());
        }
    }

    void log(host::LogLevel level, std::string_view text) override {
        const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
        switch (level) {
        case host::LogLevel::Info: SDL_Log("%.*s", length, text.data()); break;
        case host::LogLevel::Warning:
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%.*s", length, text.data());
            break;
        case host::LogLevel::Error:
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%.*s", length, text.data());
            break;
        }
    }
};

// [SECTION] Window

// The video drivers that SDL may try, as a list for SDL_HINT_VIDEODRIVER. Without a display
// SDL would settle for its offscreen or dummy driver and run a window that nobody can see.
// Wayland is left out where it cannot be reached, since trying it prints an error of its own.
std::string display_drivers() {
    constexpr std::array<std::string_view, 3> invisible = {"offscreen", "dummy", "evdev"};
    const bool wayland_reachable =
        SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view driver = SDL_GetVideoDriver(i);
        if (std::find(invisible.begin(), invisible.end(), driver) != invisible.end()) continue;
        if (driver == "wayland" && !wayland_reachable) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    return drivers;
}

// The window system: SDL, the window, its renderer and Dear ImGui, made in that order and
// ended in reverse.
class WindowSystem {
public:
    WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    ~WindowSystem() {
        if (imgui_renderer_) ImGui_ImplSDLRenderer_Shutdown();
        if (imgui_platform_) ImGui_ImplSDL2_Shutdown();
        if (imgui_) ImGui::DestroyContext();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (sdl_) SDL_Quit();
    }

    // Each step prints its one-line reason and returns false when it fails.

    bool init_video(std::ostream& err) {
        // The Android system back key reaches the app as SDLK_AC_BACK instead of closing it.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // Unless the user names a driver, only those that show something on a screen will do.
        if (SDL_getenv("SDL_VIDEODRIVER") == nullptr)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, display_drivers().c_str());
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            err << program << ": no display to open the window on (SDL: " << SDL_GetError()
                << "); to run it headless, start it under xvfb-run (xvfb-run -a " << program
                << ") or use the command line instead (screens play)\n";
            return false;
        }
        sdl_ = true;
        return true;
    }

    bool open_window(std::ostream& err) {
        int height = window_height;
        if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h >= smallest_height) {
            height = std::min(height, usable.h);
        }
        window_ = SDL_CreateWindow(std::string(program).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, window_width, height, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) {
            err << program << ": cannot open the window: " << SDL_GetError() << '\n';
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // No graphics hardware (a virtual X server, say): SDL draws in software.
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) {
            err << program << ": cannot draw in the window: " << SDL_GetError() << '\n';
            return false;
        }
        SDL_RendererInfo info{};
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        return true;
    }

    /// Dear ImGui on the window. The painter adds its fonts before the first frame uploads them.
    void start_imgui() {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        imgui_ = true;
        ImGuiIO& io = ImGui::GetIO();
        // Nothing is written next to the program: there is no settings file and no log file.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        imgui_platform_ = ImGui_ImplSDL2_InitForSDLRenderer(window_);
        imgui_renderer_ = ImGui_ImplSDLRenderer_Init(renderer_);
    }

    /// The interface scale for the display that the window is on.
    [[nodiscard]] float display_scale() const noexcept {
        float dpi = 0.0F;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) dpi = 0.0F;
        return ui_scale(dpi);
    }

    [[nodiscard]] SDL_Window* window() const noexcept { return window_; }
    [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }
    [[nodiscard]] bool vsync() const noexcept { return vsync_; }

private:
    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    bool imgui_ = false;
    bool imgui_platform_ = false;
    bool imgui_renderer_ = false;
};

// [SECTION] Loop

class WindowApp {
public:
    WindowApp(WindowSystem& system, ScreenPainter& painter, const content::Content& content, const Options& options,
              std::ostream& out, std::ostream& err)
        : system_(system), painter_(painter), stage_(content), host_(&stage_),
          sink_(host_, platform_, options.trace ? &out : nullptr),
          pointers_(host_, drag_distance * painter.scale()), print_layout_(options.layout), err_(err) {
        // The sink sees every event; a long session need not keep them all.
        host_.keep_record(false);
        host_.set_sink(&sink_);
    }

    int run(std::string_view start) {
        host_.start(start);
        FrameClock clock(SDL_GetPerformanceFrequency());
        IdleGate gate;
        clock.reset(SDL_GetPerformanceCounter());
        while (running_) {
            if (!foreground_ || gate.may_wait(busy())) {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, idle_wait_ms) == 0) continue;
                handle(event);
                gate.input_arrived();
                // The sleep is no frame time: a press that woke the loop is held from now.
                clock.reset(SDL_GetPerformanceCounter());
            }
            for (SDL_Event event; SDL_PollEvent(&event) != 0;) {
                handle(event);
                gate.input_arrived();
            }
            if (!running_) break;
            if (!foreground_) continue;
            const Uint64 frame_start = SDL_GetPerformanceCounter();
            host_.run_frame(clock.tick(frame_start));
            // A quit ends the run after its frame; the frame's trace lines are already out.
            if (host_.quit_requested()) break;
            draw();
            gate.frame_drawn();
            if (!system_.vsync() && !gate.may_wait(busy())) pace(frame_start, gate);
        }
        return exit_ok;
    }

private:
    [[nodiscard]] bool busy() const noexcept {
        return pointers_.active() || any_held_ || host_.has_pending_input();
    }

    // Sleeps out the rest of a busy frame, but wakes for an event.
    void pace(Uint64 frame_start, IdleGate& gate) {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) /
                               static_cast<double>(SDL_GetPerformanceFrequency());
        const int rest_ms = static_cast<int>(std::floor((busy_frame_seconds - elapsed) * 1000.0));
        if (rest_ms <= 0) return;
        if (SDL_Event event; SDL_WaitEventTimeout(&event, rest_ms) != 0) {
            handle(event);
            gate.input_arrived();
        }
    }

    [[nodiscard]] Point window_point(float x, float y) const noexcept {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(system_.window(), &width, &height);
        return Point{x * static_cast<float>(width), y * static_cast<float>(height)};
    }

    void handle(const SDL_Event& event) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        // SDL also reports each touch as a mouse event and, on Android, each mouse press as a
        // touch; those copies are left out, so that every press reaches the host once.
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: running_ = false; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pointers_.cancel_all();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            pointers_.cancel_all();
            foreground_ = false;
            break;
        case SDL_APP_DIDENTERFOREGROUND: foreground_ = true; break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The font texture went with the device; the next frame uploads it again.
            ImGui_ImplSDLRenderer_DestroyDeviceObjects();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                pointers_.down(PointerKey{},
                               Point{static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            } else {
                pointers_.up(PointerKey{},
                             Point{static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pointers_.move(PointerKey{},
                           Point{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const PointerKey key{PointerKey::Kind::Finger, event.tfinger.touchId, event.tfinger.fingerId};
            const Point at = window_point(event.tfinger.x, event.tfinger.y);
            if (event.type == SDL_FINGERDOWN) pointers_.down(key, at);
            if (event.type == SDL_FINGERUP) pointers_.up(key, at);
            if (event.type == SDL_FINGERMOTION) pointers_.move(key, at);
            break;
        }
        case SDL_KEYUP:
            // Escape on a desktop, the system back key on Android: both are the back key.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                host_.release_key(navigation::back_key);
            }
            break;
        default: break;
        }
    }

    void draw() {
        const bool new_screen = host_.current_screen() != shown_screen_;
        if (new_screen) {
            shown_screen_ = host_.current_screen();
            SDL_SetWindowTitle(system_.window(), shown_screen_.c_str());
        }
        const ScreenView view = make_screen_view(stage_, host_);
        any_held_ = view.any_held();

        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        std::vector<ControlRect> drawn = painter_.draw(view, pointers_, pointers_.take_scroll(), new_screen);
        ImGui::Render();
        SDL_SetRenderDrawColor(system_.renderer(), clear_colour[0], clear_colour[1], clear_colour[2], 0xFF);
        SDL_RenderClear(system_.renderer());
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(system_.renderer());

        if (print_layout_ && (new_screen || drawn != pointers_.layout())) report_layout(view, drawn);
        pointers_.set_layout(std::move(drawn));
    }

    void report_layout(const ScreenView& view, const std::vector<ControlRect>& drawn) {
        for (const ControlRect& control : drawn) {
            const auto button = std::find_if(view.buttons.begin(), view.buttons.end(),
                                             [&](const ButtonView& b) { return b.object == control.object; });
            if (button == view.buttons.end()) continue;
            err_ << "layout " << view.title << ' ' << button->name << ' ' << std::lround(control.rect.x)
                 << ' ' << std::lround(control.rect.y) << ' ' << std::lround(control.rect.width) << ' '
                 << std::lround(control.rect.height) << '\n';
        }
        err_.flush();
    }

    WindowSystem& system_;
    ScreenPainter& painter_;
    content::Stage stage_;
    SdlPlatform platform_;
    host::Runtime host_;
    AppSink sink_;
    PointerTracker pointers_;
    bool print_layout_;
    std::ostream& err_;
    std::string shown_screen_;
    bool any_held_ = false;
    bool running_ = true;
    bool foreground_ = true;
};

} // namespace

// [SECTION] Entry

int run_window_app(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const ParsedOptions parsed = parse_options(args);
    if (!parsed.options) {
        err << program << ": " << parsed.error << "\n\n";
        print_usage(err);
        return exit_usage;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        print_usage(out);
        return exit_ok;
    }

    // Everything that the command line can get wrong is said before a window opens.
    std::optional<content::Content> from_file;
    if (!options.content_file.empty()) {
        from_file = load_content(options.content_file, err);
        if (!from_file) return exit_usage;
    }
    const content::Content& content = from_file ? *from_file : content::default_content();
    const std::string start = options.start.empty() ? content.start : options.start;
    if (content.screens.find(start) == content.screens.end()) {
        err << program << ": --start: the content has no screen " << content::in_quotes(start) << '\n';
        return exit_usage;
    }

    WindowSystem system;
    if (!system.init_video(err) || !system.open_window(err)) return exit_failure;
    system.start_imgui();
    ScreenPainter painter(system.display_scale());
    WindowApp app(system, painter, content, options, out, err);
    return app.run(start);
}

} // namespace app::window
