// screens-app: the SDL2 window, its event loop and the services that the app's events reach.
//
// [SECTION] Content    the content file, through the one loader of content/ (an Android build
//                      would hand load_content_stream a stream over its assets)
// [SECTION] Platform   links and the log, through SDL
// [SECTION] Window     the SDL window and renderer and the Dear ImGui context, in one owner
// [SECTION] Loop       events to the host, frames, and waiting while nothing happens
// [SECTION] Input      pointers, keys and the back key
// [SECTION] Drawing    following the host to a new screen, the frame drawn, the layout printed
// [SECTION] Entry      the command line, the checks before the window, the run, a reload
//                      of --watch, the pictures of --shots
#include "app/window/window_app.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/common/options.hpp"
#include "app/common/out_of_memory.hpp"
#include "app/window/draw.hpp"
#include "app/window/frame_loop.hpp"
#include "app/window/keyboard.hpp"
#include "app/window/layout.hpp"
#include "app/window/link_opener.hpp"
#include "app/window/options.hpp"
#include "app/window/picture_cache.hpp"
#include "app/window/pointer.hpp"
#include "app/window/preview.hpp"
#include "app/window/shots.hpp"
#include "app/window/sink.hpp"
#include "app/window/window_icon.hpp"
#include "content/default_content.hpp"
#include "content/escape.hpp"
#include "content/loader.hpp"
#include "content/stage.hpp"
#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "navigation/loader_bases.hpp"
#include "view/press_rule.hpp"
#include "view/screen_view.hpp"

#ifdef SCREENS_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#endif

namespace app::window {
namespace {

constexpr std::string_view program = "screens-app";

// A phone held upright, at scale 1; the height gives way on a smaller desktop screen.
constexpr int window_width = 420;
constexpr int window_height = 860;
constexpr int smallest_height = 480;

#ifdef __ANDROID__
constexpr float reference_dpi = phone_dpi;
#else
constexpr float reference_dpi = desktop_dpi;
#endif

// While nothing happens the loop sleeps until an event comes; the timeout only bounds a
// sleep that an event should have ended.
constexpr int idle_wait_ms = 1000;
// How often the loop looks, while it idles, for a link handler started a moment ago that failed.
constexpr int link_handler_wait_ms = 100;
// While something is held or moves and the renderer does not wait for the display, frames
// come this often.
constexpr double busy_frame_seconds = 1.0 / 60.0;
// What a frame gives to making textures of decoded pictures: one at least, then no more
// than this, so that a screen of many pictures never stalls a frame.
constexpr double upload_budget_seconds = 0.004;
// How long a shot waits for its screen's pictures before it is taken as it is.
constexpr Uint64 shot_wait_ms = 10000;
// How far (at scale 1, in pixels) a pointer moves before its press becomes a scroll.
constexpr float drag_distance = 8.0F;

// The background behind Dear ImGui's window, as the renderer clears to it.
constexpr std::array<Uint8, 3> clear_colour = {0x1E, 0x24, 0x30};

// The views made by every run of the process so far.
std::uint64_t views_made = 0;

// [SECTION] Content

// The content of the command line with its pictures' table, or nullopt after printing why it
// cannot be used: each error on its own line, as `screens check` and `screens play` print them.
std::optional<content::LoadedContent> load_content(const std::string& path, std::size_t max_errors, std::ostream& err) {
    const Doing doing("reading the content");
    content::LoadedContent result = content::load_content_file(path, max_errors);
    for (const content::Diagnostic& diagnostic : result.diagnostics)
        err << content::format(diagnostic, path) << '\n';
    if (result.stopped) err << content::stopped_line(path, max_errors, app::max_errors_hint) << '\n';
    if (!result.content) return std::nullopt;
    return result;
}

/// Every picture that a view shows, in its order, each once.
std::vector<std::string> screen_pictures(const view::ScreenView& shown) {
    std::vector<std::string> paths;
    const auto add = [&](std::string_view path) {
        if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) paths.emplace_back(path);
    };
    for (const view::Item& item : shown.items) {
        if (item.kind == view::Item::Kind::Picture) add(item.picture.path);
        if (item.kind == view::Item::Kind::Control && shown.controls[item.control].picture)
            add(shown.controls[item.control].picture->path);
    }
    return paths;
}

// [SECTION] Platform

class SdlPlatform final : public Platform {
public:
    void open_link(std::string_view link) override {
#if defined(__unix__) && !defined(__ANDROID__)
        // xdg-open, started here and reaped later: SDL_OpenURL reports success as soon as its
        // helper process starts, even when there is no xdg-open to run or it finds no program
        // for the link.
        if (std::string why = opener_.open(link); !why.empty()) failed(std::string(link), why.c_str());
#else
        const std::string url(link);
        if (SDL_OpenURL(url.c_str()) != 0) failed(url, SDL_GetError());
#endif
    }

    /// Reaps the link handlers that ended: one that failed is a link that was not opened.
    /// Tells whether one ended so since the last call.
    bool reap_link_handlers() {
        bool any = false;
#if defined(__unix__) && !defined(__ANDROID__)
        for (const LinkOpener::Failure& failure : opener_.reap()) {
            failed(failure.link, failure.why.c_str());
            any = true;
        }
#endif
        return any;
    }

    /// Whether a link handler started a moment ago still runs, so that its failure is soon seen.
    [[nodiscard]] bool watching_link_handlers() const noexcept {
#if defined(__unix__) && !defined(__ANDROID__)
        return opener_.watching();
#else
        return false;
#endif
    }

    /// The last link that the system could not open since the last call, or empty.
    [[nodiscard]] std::string take_failed_link() { return std::exchange(failed_link_, std::string()); }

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

private:
    void failed(const std::string& url, const char* why) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "the system could not open %s: %s", url.c_str(), why);
        // The user tapped and nothing happened: the window says so, with the link.
        failed_link_ = url;
    }

    std::string failed_link_;
#if defined(__unix__) && !defined(__ANDROID__)
    LinkOpener opener_;
#endif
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

// The DPI of the X display, where SDL reads none (SDL 2.26 takes it from RandR's physical sizes,
// which a virtual screen and many others lack): the desktop's Xft.dpi setting, as GTK and Qt
// read it, else the core screen's height in pixels against its height in millimetres. 0 when
// neither says.
float x11_dpi() noexcept {
#ifdef SCREENS_HAVE_X11
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0.0F;
    float dpi = 0.0F;
    if (const char* resources = XResourceManagerString(display); resources != nullptr) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr)
                dpi = std::strtof(value.addr, nullptr);
            XrmDestroyDatabase(database);
        }
    }
    if (!(dpi > 0.0F)) {
        const int screen = XDefaultScreen(display);
        if (const int millimetres = XDisplayHeightMM(display, screen); millimetres > 0)
            dpi = static_cast<float>(XDisplayHeight(display, screen)) * 25.4F / static_cast<float>(millimetres);
    }
    XCloseDisplay(display);
    return dpi;
#else
    return 0.0F;
#endif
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

    /// The interface scale for the display that the window opens on (the first).
    [[nodiscard]] static float display_scale() noexcept {
        float dpi = 0.0F;
        if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0.0F;
        if (!(dpi > 0.0F) && std::string_view(SDL_GetCurrentVideoDriver()) == "x11") dpi = x11_dpi();
        return ui_scale(dpi, reference_dpi);
    }

    /// The window, sized for the scale and kept within the display unless it must be the
    /// phone's size whatever the display (for --shots).
    bool open_window(float scale, std::ostream& err, bool fit_display = true) {
        int width = static_cast<int>(std::lround(window_width * scale));
        int height = static_cast<int>(std::lround(window_height * scale));
        if (SDL_Rect usable{}; fit_display && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            if (usable.h >= smallest_height) height = std::min(height, usable.h);
            if (usable.w >= window_width) width = std::min(width, usable.w);
        }
        window_ = SDL_CreateWindow(std::string(program).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) {
            err << program << ": cannot open the window: " << SDL_GetError() << '\n';
            return false;
        }
        set_window_icon(window_);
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
    WindowApp(WindowSystem& system, ScreenPainter& painter, const content::Content& content,
              const content::LoadedContent* loaded, const Options& options, std::ostream& out, std::ostream& err,
              Places& places, LivePreview* preview = nullptr)
        : system_(system), painter_(painter),
          picture_files_(loaded != nullptr ? loaded->folder : std::filesystem::path(".")),
          picture_cache_(picture_files_, [event = picture_event_] {
              // From the worker: a picture is ready (or broken), and the loop may be asleep.
              SDL_Event ready{};
              ready.type = event;
              SDL_PushEvent(&ready);
          }),
          stage_(content), loaded_(loaded), preview_(preview), host_(&stage_),
          sink_(host_, platform_, options.trace ? &out : nullptr), presses_(host_),
          pointers_(presses_, drag_distance * painter.scale()), keys_(presses_), places_(places),
          print_layout_(options.layout), err_(err) {
        // The sink sees every event; a long session need not keep them all.
        host_.keep_record(false);
        host_.set_sink(&sink_);
    }

    /// The errno of the first trace line that could not be written, else 0.
    [[nodiscard]] int trace_error() const noexcept { return sink_.trace_error(); }

    int run(std::string_view start) {
        host_.start(start);
        FrameClock clock(SDL_GetPerformanceFrequency());
        IdleGate gate;
        clock.reset(SDL_GetPerformanceCounter());
        while (running_) {
            if (!foreground_ || gate.may_wait(busy())) {
                SDL_Event event;
                const int wait_ms = platform_.watching_link_handlers() ? link_handler_wait_ms : idle_wait_ms;
                if (SDL_WaitEventTimeout(&event, wait_ms) == 0) {
                    // A link handler that failed meanwhile is said in a frame of its own.
                    if (!platform_.reap_link_handlers() || !foreground_) continue;
                } else {
                    handle(event);
                    gate.input_arrived();
                }
                // The sleep is no frame time: a press that woke the loop is held from now.
                clock.reset(SDL_GetPerformanceCounter());
            }
            if (platform_.reap_link_handlers()) gate.input_arrived();
            for (SDL_Event event; SDL_PollEvent(&event) != 0;) {
                handle(event);
                gate.input_arrived();
            }
            if (!running_) break;
            if (std::exchange(reload_wanted_, false) && reload()) break;
            if (!foreground_) continue;
            const Uint64 frame_start = SDL_GetPerformanceCounter();
            host_.run_frame(clock.tick(frame_start));
            // A quit ends the run after its frame; the frame's trace lines are already out.
            if (host_.quit_requested()) break;
            draw();
            gate.frame_drawn();
            if (!system_.vsync() && !gate.may_wait(busy())) pace(frame_start, gate);
        }
        return exit_status(Outcome::Done);
    }

    /// The content that a save brought, after run() returned for it; nullopt when it ended otherwise.
    [[nodiscard]] std::optional<content::LoadedContent> take_reloaded() { return std::exchange(reloaded_, std::nullopt); }
    /// The screen in sight when the run ended.
    [[nodiscard]] const std::string& shown_screen() const noexcept { return shown_screen_; }

    /// Draws `screen` as a run that starts on it shows it, into `pixels`, once what it shows
    /// is all there; the same screen gives the same pixels.
    void shoot(std::string_view screen, Pixels& pixels) {
        host_.start(screen);
        host_.run_frame(0.0F);
        draw();
        // The screen's pictures, decoded on the worker and made into textures a few a frame:
        // the shot waits for them all (a broken one is drawn as its box), for at most a while.
        const Uint64 give_up = SDL_GetTicks64() + shot_wait_ms;
        while ((picture_cache_.busy() || textures_waiting_) && SDL_GetTicks64() < give_up) {
            if (SDL_Event event; SDL_WaitEventTimeout(&event, 10) != 0 && event.type != picture_event_) handle(event);
            host_.run_frame(0.0F);
            draw();
        }
        // Dear ImGui sizes a window in its first frame and draws it from the second.
        for (int frame = 0; frame < 2; ++frame) {
            host_.run_frame(0.0F);
            capture_ = frame == 1 ? &pixels : nullptr;
            draw();
        }
        capture_ = nullptr;
    }

private:
    /// Loads the content file again after a save. A content that checks ends this run (the
    /// next starts on the same screen); one that does not stays an overlay over this one.
    bool reload() {
        std::optional<content::LoadedContent> loaded = preview_->reload(err_);
        if (!loaded) return false;
        places_.leave(shown_screen_, Place{scroll_, keys_.focus()});
        reloaded_ = std::move(loaded);
        return true;
    }

    [[nodiscard]] bool busy() const noexcept {
        return pointers_.active() || keys_.active() || any_held_ || host_.has_pending_input() || textures_waiting_ ||
               errors_settling_;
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

    // [SECTION] Input

    [[nodiscard]] Point window_point(float x, float y) const noexcept {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(system_.window(), &width, &height);
        return Point{x * static_cast<float>(width), y * static_cast<float>(height)};
    }

    void back_key() {
        host_.release_key(navigation::back_key);
        // Nothing would happen, and nothing would say why: say it, until the screen changes.
        if (view_.back.does == view::BackKey::Does::Nothing) no_way_back_ = true;
    }

    void focus_by(int step) {
        keys_.move(step);
        show_focus_ = true;
        focus_ring_ = true;
    }

    void key_down(const SDL_KeyboardEvent& key) {
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        switch (key.keysym.sym) {
        case SDLK_TAB: focus_by((key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1); break;
        case SDLK_DOWN:
        case SDLK_RIGHT: focus_by(1); break;
        case SDLK_UP: focus_by(-1); break;
        case SDLK_LEFT:
            // Alt+Left is the back key, taken when it comes up, as the back key is.
            if (alt) {
                alt_left_ = true;
            } else {
                focus_by(-1);
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            // Held down, the key repeats; only its first press counts. After a pointer was used
            // the focus is not drawn: the first Enter shows where it is rather than tap unseen.
            if (key.repeat != 0) break;
            if (!focus_ring_) {
                focus_ring_ = true;
                break;
            }
            keys_.press_key(guard_.allows(key.timestamp));
            break;
        default: break;
        }
    }

    void key_up(const SDL_KeyboardEvent& key) {
        switch (key.keysym.sym) {
        // Escape on a desktop, the system back key on Android, and Backspace: the back key.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
        case SDLK_BACKSPACE: back_key(); break;
        case SDLK_LEFT:
            if (std::exchange(alt_left_, false)) back_key();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: keys_.release_key(); break;
        default: break;
        }
    }

    void mouse_button(const SDL_MouseButtonEvent& button) {
        const Point at{static_cast<float>(button.x), static_cast<float>(button.y)};
        if (button.button == SDL_BUTTON_X1) {
            // The mouse's back button is the back key too.
            if (button.type == SDL_MOUSEBUTTONUP) back_key();
            return;
        }
        if (button.button != SDL_BUTTON_LEFT) return;
        if (button.type == SDL_MOUSEBUTTONDOWN) {
            focus_ring_ = false;
            pointers_.down(PointerKey{}, at, guard_.allows(button.timestamp));
        } else {
            pointers_.up(PointerKey{}, at);
        }
    }

    void lose_input() {
        pointers_.cancel_all();
        keys_.cancel();
        alt_left_ = false;
    }

    void handle(const SDL_Event& event) {
        if (preview_ != nullptr && event.type == preview_->event()) {
            reload_wanted_ = true;
            return;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        // SDL also reports each touch as a mouse event and, on Android, each mouse press as a
        // touch; those copies are left out, so that every press reaches the host once.
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: running_ = false; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) lose_input();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            lose_input();
            foreground_ = false;
            break;
        case SDL_APP_DIDENTERFOREGROUND: foreground_ = true; break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The font texture went with the device; the next frame uploads it again.
            ImGui_ImplSDLRenderer_DestroyDeviceObjects();
            // The texts and the pictures are made anew too.
            painter_.drop_textures();
            picture_cache_.drop_textures();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) mouse_button(event.button);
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
            if (event.type == SDL_FINGERDOWN) {
                focus_ring_ = false;
                pointers_.down(key, at, guard_.allows(event.tfinger.timestamp));
            }
            if (event.type == SDL_FINGERUP) pointers_.up(key, at);
            if (event.type == SDL_FINGERMOTION) pointers_.move(key, at);
            break;
        }
        case SDL_KEYDOWN: key_down(event.key); break;
        case SDL_KEYUP: key_up(event.key); break;
        default: break;
        }
    }

    // [SECTION] Drawing

    /// Makes the view anew when the host built a screen (or the screen's objects changed),
    /// and keeps where the user was on the screen that was left. True for a new screen.
    bool follow_screen() {
        const bool new_screen = sink_.screens_built() != screens_seen_;
        if (!new_screen && host_.live_object_count() == objects_seen_) return false;
        if (new_screen && screens_seen_ != 0) places_.leave(shown_screen_, Place{scroll_, keys_.focus()});
        screens_seen_ = sink_.screens_built();
        objects_seen_ = host_.live_object_count();
        view_ = view::make_screen_view(stage_, host_, loaded_ != nullptr ? &loaded_->pictures : nullptr);
        // Counted for the process, not the run: the painter outlives a run (a reload, a shot)
        // and must not take a new run's first view for the last run's.
        view_version_ = ++views_made;
        if (!new_screen) {
            keys_.show(focus_targets(view_), keys_.focus());
            return false;
        }
        shown_screen_ = host_.current_screen();
        SDL_SetWindowTitle(system_.window(), std::string(view_.title).c_str());
        picture_cache_.show_screen(screen_pictures(view_));
        const Place place = places_.of(shown_screen_);
        keys_.show(focus_targets(view_), place.focus);
        pointers_.screen_changed();
        restore_scroll_ = place.scroll;
        failed_link_.clear();
        no_way_back_ = false;
        return true;
    }

    void draw() {
        const bool new_screen = follow_screen();
        if (std::string failed = platform_.take_failed_link(); !failed.empty()) failed_link_ = std::move(failed);

        // The pictures that the worker decoded become textures, a few a frame.
        textures_waiting_ = picture_cache_.upload(system_.renderer(), upload_budget_seconds);
        for (const std::string& problem : picture_cache_.take_problems())
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", problem.c_str());

        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        FrameInput in{view_,       view_version_, host_, pointers_, keys_, pointers_.take_scroll(),
                      std::exchange(restore_scroll_, std::nullopt), std::exchange(show_focus_, false),
                      focus_ring_, failed_link_, no_way_back_};
        in.picture_cache = &picture_cache_;
        FrameOutput drawn = painter_.draw(in);
        const std::array<float, 4> errors = preview_ != nullptr ? preview_->draw_errors(painter_.scale())
                                                                : std::array<float, 4>{};
        ImGui::Render();
        SDL_SetRenderDrawColor(system_.renderer(), clear_colour[0], clear_colour[1], clear_colour[2], 0xFF);
        SDL_RenderClear(system_.renderer());
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        if (capture_ != nullptr) read_pixels(*capture_);
        SDL_RenderPresent(system_.renderer());
        painter_.end_frame();
        // The new screen is in sight from now: a press that comes soon after is not for it.
        if (new_screen) guard_.screen_shown(SDL_GetTicks());

        any_held_ = drawn.any_held;
        scroll_ = drawn.scroll;
        if (drawn.copy_link) SDL_SetClipboardText(failed_link_.c_str());
        if (drawn.close_notice) failed_link_.clear();
        const Rect errors_rect{errors[0], errors[1], errors[2], errors[3]};
        // Dear ImGui sizes the overlay of errors over a frame or two: those frames come at once.
        const bool errors_moved = errors_rect != errors_rect_;
        errors_settling_ = errors_moved;
        if (print_layout_ && (new_screen || drawn.drawn != pointers_.layout() || drawn.notice != notice_ ||
                              drawn.no_way_back != no_way_back_note_ || drawn.material != material_ || errors_moved)) {
            report_layout(drawn, errors_rect);
        }
        errors_rect_ = errors_rect;
        notice_ = drawn.notice;
        no_way_back_note_ = drawn.no_way_back;
        material_ = std::move(drawn.material);
        pointers_.set_layout(std::move(drawn.drawn));
    }

    void read_pixels(Pixels& pixels) const {
        SDL_GetRendererOutputSize(system_.renderer(), &pixels.width, &pixels.height);
        pixels.rgba.assign(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4, 0);
        if (SDL_RenderReadPixels(system_.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(),
                                 pixels.width * 4) != 0) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot read the window's pixels: %s", SDL_GetError());
        }
    }

    void report_layout(const FrameOutput& drawn, const Rect& errors) {
        const auto line = [&](std::string_view name, const Rect& rect) {
            err_ << "layout " << view_.screen << ' ' << name << ' ' << std::lround(rect.x) << ' '
                 << std::lround(rect.y) << ' ' << std::lround(rect.width) << ' ' << std::lround(rect.height) << '\n';
        };
        for (std::size_t i = 0; i < drawn.drawn.size(); ++i) {
            const std::size_t row = drawn.rows[i];
            line(row < view_.controls.size() ? view_.controls[row].name : "[back]", drawn.drawn[i].rect);
        }
        if (!drawn.notice.empty()) line("[notice]", drawn.notice);
        if (!drawn.no_way_back.empty()) line("[no-way-back]", drawn.no_way_back);
        // The screen's own material after its controls, by its place among the view's items:
        // "layout SCREEN text:3 X Y W H".
        for (const MaterialRect& item : drawn.material)
            line(std::string(item.kind) + ':' + std::to_string(item.item), item.rect);
        if (!errors.empty()) line("[errors]", errors);
        err_.flush();
    }

    WindowSystem& system_;
    ScreenPainter& painter_;
    // Registered before the cache whose worker pushes it.
    Uint32 picture_event_ = SDL_RegisterEvents(1);
    content::FolderPictures picture_files_;
    PictureCache picture_cache_;
    bool textures_waiting_ = false;
    std::vector<MaterialRect> material_;
    content::Stage stage_;
    /// The content file as loaded (its pictures' sizes, the folder that their paths start
    /// from); nullptr for the built-in content, which has no pictures.
    const content::LoadedContent* loaded_;
    /// --watch: the content file's saves; nullptr without it.
    LivePreview* preview_;
    SdlPlatform platform_;
    host::Runtime host_;
    AppSink sink_;
    view::PressRule presses_;
    PointerTracker pointers_;
    KeyboardFocus keys_;
    view::PressGuard guard_;
    /// Where the user was on each screen, for this run and the runs that reloads start.
    Places& places_;
    bool print_layout_;
    std::ostream& err_;

    view::ScreenView view_;
    std::uint64_t view_version_ = 0;
    std::uint64_t screens_seen_ = 0;
    std::size_t objects_seen_ = 0;
    std::string shown_screen_;
    std::optional<float> restore_scroll_;
    float scroll_ = 0.0F;
    bool show_focus_ = false;
    bool focus_ring_ = true;
    bool alt_left_ = false;
    std::string failed_link_;
    Rect notice_;
    bool no_way_back_ = false;
    Rect no_way_back_note_;
    bool any_held_ = false;
    bool running_ = true;
    bool foreground_ = true;
    bool reload_wanted_ = false;
    std::optional<content::LoadedContent> reloaded_;
    Rect errors_rect_;
    bool errors_settling_ = false;
    Pixels* capture_ = nullptr;
};

// [SECTION] Entry

// Output that was not all written (a full disk, a closed standard output) is status 1 with
// one line that says why; a reader that went away (EPIPE) is told nothing, as by `screens`.
int output_failed(int error, std::ostream& err) {
    if (error != EPIPE) err << program << ": cannot write the output: " << std::strerror(error) << '\n';
    return exit_status(Outcome::NotWritten);
}

// [SECTION] Shots

bool save_png(const Pixels& pixels, const std::filesystem::path& file, std::ostream& err) {
    std::vector<std::uint8_t> rgba = pixels.rgba;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), pixels.width, pixels.height, 32,
                                                              pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    const bool saved = surface != nullptr && IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!saved) err << program << ": cannot write " << content::in_quotes(file.string()) << ": " << SDL_GetError() << '\n';
    SDL_FreeSurface(surface);
    return saved;
}

/// A PNG as RGBA pixels; nullopt with the reason in `why` when it cannot be read.
std::optional<Pixels> load_png(const std::filesystem::path& file, std::string& why) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) {
        why = SDL_GetError();
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        why = SDL_GetError();
        return std::nullopt;
    }
    Pixels pixels{rgba->w, rgba->h, {}};
    pixels.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    for (int row = 0; row < rgba->h; ++row) {
        const auto* from = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch;
        std::copy(from, from + static_cast<std::ptrdiff_t>(rgba->w) * 4,
                  pixels.rgba.begin() + static_cast<std::ptrdiff_t>(row) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

/// The names of the PNG files directly in a folder.
std::vector<std::string> png_files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// --shots DIR [--compare GOLDEN]: every screen that the content reaches, drawn into DIR, the
/// contact sheet beside them, and what differs from GOLDEN.
int take_shots(WindowSystem& system, ScreenPainter& painter, const content::Content& content,
               const content::LoadedContent* loaded, const Options& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    const fs::path folder(options.shots);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        err << program << ": --shots: cannot make the folder " << content::in_quotes(options.shots)
            << (error ? ": " + error.message() : std::string(": something else is there")) << '\n';
        return exit_status(Outcome::NotWritten);
    }
    const std::vector<Shot> shots = plan_shots(content);
    Places places;
    std::map<std::string, Pixels> drawn;
    for (const Shot& shot : shots) {
        Pixels pixels;
        {
            WindowApp app(system, painter, content, loaded, options, out, err, places);
            app.shoot(shot.screen, pixels);
        }
        if (!save_png(pixels, folder / shot.file, err)) return exit_status(Outcome::NotWritten);
        if (!options.compare.empty()) drawn.emplace(shot.file, std::move(pixels));
    }
    {
        std::ofstream index(folder / "index.html", std::ios::binary);
        write_index(index, options.content_file.empty() ? "the built-in content" : options.content_file, shots);
        index.flush();
        if (!index) {
            err << program << ": cannot write " << content::in_quotes((folder / "index.html").string()) << '\n';
            return exit_status(Outcome::NotWritten);
        }
    }
    out << shots.size() << (shots.size() == 1 ? " screen" : " screens") << " drawn into " << options.shots
        << " (index.html)\n";
    if (options.compare.empty()) return exit_status(Outcome::Done);

    const fs::path golden(options.compare);
    std::size_t changed = 0;
    std::size_t added = 0;
    std::size_t gone = 0;
    const fs::path diffs = folder / "diff";
    for (const Shot& shot : shots) {
        const fs::path kept = golden / shot.file;
        if (!fs::exists(kept, error)) {
            out << "added    " << shot.screen << '\n';
            ++added;
            continue;
        }
        std::string why;
        const std::optional<Pixels> before = load_png(kept, why);
        Difference difference;
        if (before) difference = compare_shots(drawn.at(shot.file), *before);
        if (before && !difference.differs) continue;
        ++changed;
        out << "changed  " << shot.screen;
        if (!before) {
            out << " (" << kept.string() << " cannot be read: " << why << ")\n";
            continue;
        }
        if (!difference.same_size) {
            out << " (" << drawn.at(shot.file).width << "x" << drawn.at(shot.file).height << " pixels, was "
                << before->width << "x" << before->height << ")";
        } else {
            out << " (" << difference.pixels << " pixels differ)";
        }
        fs::create_directories(diffs, error);
        if (difference.same_size && save_png(difference.picture, diffs / shot.file, err))
            out << ": " << (diffs / shot.file).string();
        out << '\n';
    }
    std::set<std::string> planned;
    for (const Shot& shot : shots) planned.insert(shot.file);
    for (const std::string& file : png_files(golden)) {
        if (planned.count(file) > 0) continue;
        out << "gone     " << file.substr(0, file.size() - 4) << '\n';
        ++gone;
    }
    const std::size_t same = shots.size() - changed - added;
    out << same << " the same, " << changed << " changed, " << added << " added, " << gone << " gone\n";
    out.flush();
    return exit_status(changed + added + gone > 0 ? Outcome::ShotsDiffer : Outcome::Done);
}

} // namespace

int open_closed_standard_descriptors() noexcept {
    int out_error = 0;
    for (const int fd : {0, 1, 2}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is this one: the lower ones are open by now.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd && null != -1) ::close(null);
        if (fd == 1) out_error = EBADF;
    }
    return out_error;
}

int run_window_app(std::span<const std::string_view> args, std::ostream& out, std::ostream& err, int out_error) {
    if (out_error != 0) out.setstate(std::ios::badbit);
    const ParsedOptions parsed = parse_options(args);
    if (!parsed.error.empty()) {
        err << program << ": " << parsed.error << "\n(" << program << " --help lists the options)\n";
        return exit_status(Outcome::BadUsage);
    }
    if (!parsed.options) {
        errno = 0;
        out << parsed.output << std::flush;
        if (!out) return output_failed(out_error != 0 ? out_error : errno != 0 ? errno : EIO, err);
        return exit_status(Outcome::Done);
    }
    const Options& options = *parsed.options;

    // Everything that the command line can get wrong is said before a window opens.
    std::optional<content::LoadedContent> from_file;
    if (!options.content_file.empty()) {
        from_file = load_content(options.content_file, options.max_errors.value_or(content::default_max_errors), err);
        if (!from_file) return exit_status(Outcome::BadContent);
    }
    const content::Content& content = from_file ? *from_file->content : content::default_content();
    const std::string start = options.start.empty() ? content.start : options.start;
    if (content.screens.find(start) == content.screens.end()) {
        err << program << ": --start: the content has no screen " << content::in_quotes(start) << '\n';
        return exit_status(Outcome::NotThere);
    }

    if (!options.compare.empty() && !std::filesystem::is_directory(options.compare)) {
        err << program << ": --compare: " << content::in_quotes(options.compare) << " is no folder of pictures\n";
        return exit_status(Outcome::BadUsage);
    }

    WindowSystem system;
    if (!system.init_video(err)) return exit_status(Outcome::NoWindow);
    const bool shots = !options.shots.empty();
    // Shots are drawn at scale 1 unless asked otherwise, whatever the display: the same on
    // every machine.
    const float scale = options.scale ? *options.scale : shots ? 1.0F : WindowSystem::display_scale();
    if (!system.open_window(scale, err, !shots)) return exit_status(Outcome::NoWindow);
    system.start_imgui();
    ScreenPainter painter(scale, system.renderer());
    if (!painter.font_problem().empty())
        err << program << ": " << painter.font_problem() << "; the window draws what it can without them\n";
    if (shots) return take_shots(system, painter, content, from_file ? &*from_file : nullptr, options, out, err);

    std::unique_ptr<LivePreview> preview;
    if (options.watch) {
        preview = std::make_unique<LivePreview>(options.content_file);
        if (!preview->problem().empty()) err << program << ": --watch: " << preview->problem() << '\n';
        preview->follow(*from_file, err);
    }
    Places places;
    std::string screen = start;
    for (;;) {
        // A save that checks ends a run; the next one starts on the screen that was open, on the
        // new content, as a fresh run does (objects kept across screens are gone).
        std::optional<content::LoadedContent> next;
        std::string open;
        {
            const content::Content& running = from_file ? *from_file->content : content::default_content();
            WindowApp app(system, painter, running, from_file ? &*from_file : nullptr, options, out, err, places,
                          preview.get());
            const int status = app.run(screen);
            if (options.trace && app.trace_error() != 0)
                return output_failed(out_error != 0 ? out_error : app.trace_error(), err);
            next = app.take_reloaded();
            if (!next) return status;
            open = app.shown_screen();
        }
        from_file = std::move(next);
        screen = content::nearest_screen(*from_file->content, open);
        preview->follow(*from_file, err);
        err << program << ": reloaded " << options.content_file << " on " << screen << '\n';
        err.flush();
    }
}

} // namespace app::window
