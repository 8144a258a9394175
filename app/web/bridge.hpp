// The web app's bridge: one object over the runtime and the content stage that the page
// drives. It knows no browser: the bindings (bindings.cpp) expose it to the page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "content/stage.hpp"
#include "host/record.hpp"
#include "host/runtime.hpp"

namespace app::web {

/// What a control does when it is used, as the page shows it.
enum class ControlKind : unsigned char {
    Tap,  ///< tapping it opens the screen `target`
    Hold, ///< holding it opens `target` once its loader's timer reaches the hold time
    Link, ///< tapping it hands the outside link `target` to the system
    Back, ///< the back key, on this screen, opens `target`
    Quit, ///< the back key, on this screen, quits the app
    None, ///< nothing a user can see
};

[[nodiscard]] std::string_view to_string(ControlKind kind) noexcept;

/// A control of the open screen.
struct ControlView {
    double id = 0;       ///< stands for the control's object while it lives; never reused
    std::string name;
    std::string label;
    ControlKind kind = ControlKind::None;
    std::string target;  ///< the screen it opens or the link it hands over; empty when none
    bool kept = false;   ///< carried by an object that stays across screens
    bool held = false;   ///< a hold on it is under way
    float progress = 0;  ///< how far that hold has come, 0 to 1, from the loader's own timer
};

/// What the back key does on the open screen.
struct BackView {
    ControlKind kind = ControlKind::None; ///< Back, Quit or None
    std::string target;                   ///< the screen of a Back
};

/// One event of the record, as `screens play` prints it and as the page acts on it.
struct EventView {
    std::uint64_t frame = 0;
    std::string kind; ///< screen, open, quit, link, log, missing-screen, bad-frame-time
    std::string text;
    std::string line; ///< the trace line: "FRAME EVENT [ARG]"
};

/// The app in a page. Starts on the built-in content; `load` replaces it.
class Bridge {
public:
    Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
    ~Bridge();

    /// Reads, checks and binds a content document. On an error nothing changes and the result
    /// is what `screens check FILE` prints, line by line (the findings, then the summary);
    /// empty when the content was loaded. The app must be started again after a load.
    [[nodiscard]] std::vector<std::string> load(std::string_view text, std::string_view file);
    /// Goes back to the built-in content; start again after it.
    void load_built_in();

    /// Starts a new run at `screen` (the content's start screen when empty), ending any run
    /// before it. False, with nothing started, when the content has no such screen.
    [[nodiscard]] bool start(std::string_view screen);
    [[nodiscard]] bool started() const noexcept { return runtime_ != nullptr; }
    /// The content's own start screen.
    [[nodiscard]] std::string_view start_screen() const noexcept { return content_->start; }

    /// Runs one frame with the frame time in seconds; nothing once the app has quit.
    void frame(float seconds);

    // Input for the next frame, to a control of the open screen by its id. False for an id that
    // stands for no live control (its screen was replaced): nothing is sent then.
    bool press(double control);
    bool release(double control);
    bool activate(double control);
    bool reset(double control);
    /// Press, release and activation at once, as `screens play`'s `tap` and a screen reader's
    /// activation are.
    bool tap(double control);
    /// The back key, released during the next frame.
    void back();

    /// The open screen; empty before the start.
    [[nodiscard]] std::string screen() const;
    [[nodiscard]] std::vector<ControlView> controls();
    [[nodiscard]] BackView back_view() const;
    /// The id of the control of that name on the open screen (kept ones included), or 0.
    [[nodiscard]] double find(std::string_view name);
    /// The events since the last call, oldest first.
    [[nodiscard]] std::vector<EventView> take_events();

    [[nodiscard]] bool quit() const noexcept;
    /// Whether frames must keep coming: a hold is under way or input waits for a frame.
    [[nodiscard]] bool busy() const;
    [[nodiscard]] std::uint64_t frame_count() const noexcept;

private:
    class Collector;
    [[nodiscard]] double id_of(host::ObjectId object);
    [[nodiscard]] std::optional<host::ObjectId> object_of(double id) const;
    /// The live control of that id, while the app runs and can take input.
    [[nodiscard]] std::optional<host::ObjectId> input_target(double control) const;

    std::unique_ptr<content::Content> loaded_; ///< a loaded document; null: the built-in content
    const content::Content* content_;
    std::unique_ptr<content::Stage> stage_;
    std::unique_ptr<Collector> collector_;
    std::unique_ptr<host::Runtime> runtime_; // after the stage: destroyed first
    std::uint32_t epoch_ = 0;                ///< the runtime's, once an id was given out
};

} // namespace app::web
