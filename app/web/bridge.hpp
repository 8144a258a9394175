// The web app's bridge: one object over the runtime, the content stage and the screen view
// that the page drives. It knows no browser: the bindings (bindings.cpp) expose it to the page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/default_content.hpp"
#include "content/model.hpp"
#include "content/pictures.hpp"
#include "content/stage.hpp"
#include "host/record.hpp"
#include "host/runtime.hpp"
#include "view/press_rule.hpp"
#include "view/screen_view.hpp"

namespace app::web {

/// The view of the open screen as the page takes it: the screen view, and an id for each of
/// its controls that stands for the control's object while it lives and is never reused.
struct PageView {
    view::ScreenView screen;
    std::vector<double> ids; ///< for each of screen.controls
};

/// How far a hold under way has come, for the page to draw each frame.
struct HeldControl {
    double id = 0;
    float progress = 0; ///< 0 to 1, from the loader's own timer
};

/// One event of the record, as `screens play` prints it and as the page acts on it.
struct EventView {
    std::uint64_t frame = 0;
    std::string_view kind; ///< host::event_name: screen, open, quit, link, log, missing-screen, bad-frame-time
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

    /// The pictures that a content document names, for the page to fetch before `load`: each
    /// path once, in document order, only those that can name a file inside the content's
    /// folder (the others are errors of `load`). None when the document cannot be read.
    [[nodiscard]] static std::vector<std::string> picture_paths(std::string_view text);
    /// A picture's file as the page fetched it, for the next `load`: its bytes and what the
    /// browser's decoder made of them, or why there are none.
    void give_picture(std::string path, content::PictureBytes read);

    /// Reads, checks and binds a content document with the pictures given since the last load.
    /// On an error nothing changes and the result is what `screens check FILE` prints, line by
    /// line (the findings, then the summary, or the line that says the reading stopped after
    /// the first 100 errors); empty when the content was loaded. `file` is the
    /// content's address as the page was given it: pictures are named relative to its folder.
    /// The app must be started again after a load.
    [[nodiscard]] std::vector<std::string> load(std::string_view text, std::string_view file);
    /// Goes back to the built-in content; start again after it.
    void load_built_in();

    /// Starts a new run at `screen` (the content's start screen when empty), ending any run
    /// before it. False, with nothing started, when the content has no such screen.
    [[nodiscard]] bool start(std::string_view screen);
    [[nodiscard]] bool started() const noexcept { return runtime_ != nullptr; }
    /// The content's own start screen.
    [[nodiscard]] std::string_view start_screen() const noexcept { return content_->start; }
    /// The screen to start on after a load in place of `open`: it, or the nearest one above it
    /// that the content has (the live preview's reload).
    [[nodiscard]] std::string nearest_screen(std::string_view open) const { return content::nearest_screen(*content_, open); }

    /// Runs one frame with the frame time in seconds; nothing once the app has quit.
    void frame(float seconds);

    // Input for the next frame, to a control of the open screen by its id. False for an id that
    // stands for no live control (its screen was replaced): nothing is sent then.
    bool press(double control);
    /// Lets go of a press; `over` when the finger or key came up on the control, which taps
    /// it unless its hold fired during the press (view::PressRule). True when it tapped.
    bool let_go(double control, bool over);
    /// A release without a tap.
    bool release(double control);
    bool activate(double control);
    bool reset(double control);
    /// Press, release and activation at once, as `screens play`'s `tap` and a screen reader's
    /// activation are.
    bool tap(double control);
    /// The back key, released during the next frame.
    void back();

    /// The page showed a new screen at `at` (milliseconds of the page's clock).
    void screen_shown(double at);
    /// Whether a press that began at `at` is taken: not just after a screen change.
    [[nodiscard]] bool may_press(double at) const noexcept;

    /// The open screen; empty before the start.
    [[nodiscard]] std::string screen() const;
    /// Changes whenever the view does (a new screen, or objects that came or went); the page
    /// takes the view again only then.
    [[nodiscard]] std::uint64_t view_version() const noexcept { return view_version_; }
    /// The view of the open screen; an empty one before the start.
    [[nodiscard]] PageView page_view();
    /// The controls of the open screen whose hold is under way, with its progress.
    [[nodiscard]] std::vector<HeldControl> holds() const;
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
    /// Makes the view anew after a new screen or objects that came or went.
    void follow_view();

    std::unique_ptr<content::Content> loaded_; ///< a loaded document; null: the built-in content
    const content::Content* content_;
    content::PictureTable pictures_;            ///< the loaded document's pictures
    std::map<std::string, content::PictureBytes, std::less<>> given_; ///< pictures for the next load
    std::unique_ptr<content::Stage> stage_;
    std::unique_ptr<Collector> collector_;
    std::unique_ptr<host::Runtime> runtime_; // after the stage: destroyed first
    std::unique_ptr<view::PressRule> presses_; // over the runtime
    view::PressGuard guard_;
    std::uint32_t epoch_ = 0;                ///< the runtime's, once an id was given out
    std::uint64_t view_version_ = 0;
    std::uint64_t screens_seen_ = 0;
    std::size_t objects_seen_ = 0;
    /// The view of the open screen, made once for each version. Its texts are the content's
    /// and the live objects' own: objects come and go only in a frame, after which it is made anew.
    view::ScreenView view_;
};

} // namespace app::web
