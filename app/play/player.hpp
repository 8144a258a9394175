// The player: runs script commands on a headless runtime over screen content and prints the
// host's record as it happens.
#pragma once

#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/play/script.hpp"
#include "content/model.hpp"
#include "content/stage.hpp"
#include "host/record.hpp"
#include "host/runtime.hpp"

namespace app::play {

/// Before a control's name, addresses the screen's own object of that name, where a kept
/// object of the same name would be found first: `tap screen:ltr_00`.
inline constexpr std::string_view screen_prefix = "screen:";

/// A command that could not run: a name that is no control of the screen, or a failed `expect`.
struct PlayError {
    enum class Kind : unsigned char { NoControl, ExpectFailed };
    Kind kind = Kind::NoControl;
    std::size_t line = 0;
    std::string message;
};

/// One headless run. It prints every event of the record as a trace line "FRAME EVENT [ARG]",
/// and `controls` as "FRAME controls NAME ...".
class Player {
public:
    /// Opens `start` (a screen of the content, which must be bound and outlive the player).
    Player(const content::Content& content, std::string_view start, float frame_time, std::ostream& trace);
    /// Opens `start` of the built-in content, whose screens are made as they are first opened.
    Player(std::string_view start, float frame_time, std::ostream& trace);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player();

    /// Runs one command; nothing runs once the app has quit or the run was stopped. Control
    /// names are looked up on the screen that is open when the command runs, kept objects
    /// first; `screen:NAME` leaves the kept ones out.
    [[nodiscard]] std::optional<PlayError> run(const Command& command);
    /// Frames stop, between two frames, once the flag is set (by a SIGINT handler, say).
    void stop_when(const volatile std::sig_atomic_t* flag) noexcept { stop_flag_ = flag; }
    /// Whether the flag stopped frames that the commands asked for; clear_interrupted() forgets it.
    [[nodiscard]] bool interrupted() const noexcept { return interrupted_; }
    void clear_interrupted() noexcept { interrupted_ = false; }
    /// Whether the trace could not be written: frames stop then, as nobody sees them.
    [[nodiscard]] bool trace_failed() const;
    /// Delivers input that no frame has taken yet in one last frame.
    void finish();

    /// Whether the app asked to quit; the run is over then.
    [[nodiscard]] bool quit() const noexcept { return runtime_.quit_requested(); }
    [[nodiscard]] std::string_view screen() const noexcept { return runtime_.current_screen(); }
    [[nodiscard]] std::vector<content::Control> controls() const { return stage_.controls(runtime_); }
    /// The control that a command's NAME reaches now (`screen:NAME` included), if any.
    [[nodiscard]] std::optional<content::Control> control(std::string_view name) const;
    [[nodiscard]] std::uint64_t frame() const noexcept { return runtime_.frame(); }
    [[nodiscard]] float frame_time() const noexcept { return frame_time_; }
    /// Whether input waits for the next frame.
    [[nodiscard]] bool has_pending_input() const noexcept { return runtime_.has_pending_input(); }

private:
    class Trace final : public host::EventSink {
    public:
        explicit Trace(std::ostream& out) : out_(out) {}
        void on_event(const host::Event& event) override;

        bool wrote = false; ///< a line since the last flush

    private:
        std::ostream& out_;
    };

    Player(const content::Content* content, std::string_view start, float frame_time, std::ostream& trace);
    [[nodiscard]] bool stopped();
    [[nodiscard]] PlayError no_control(const Command& command) const;
    [[nodiscard]] std::optional<PlayError> act_on(const Command& command);
    [[nodiscard]] std::optional<PlayError> release(const Command& command);
    void run_frames(std::uint64_t count);
    void print_controls();

    std::ostream& out_;
    Trace trace_;
    content::Stage stage_;
    host::Runtime runtime_; // after the stage: it is destroyed first
    float frame_time_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    // Controls pressed and not yet released, by name: a press or a release costs the same
    // however many are held.
    std::unordered_set<std::string, NameHash, std::equal_to<>> pressed_;
    bool back_waits_ = false; // the back key is released in the next frame already
    const volatile std::sig_atomic_t* stop_flag_ = nullptr;
    bool interrupted_ = false;
};

/// How a script ran.
struct ScriptRun {
    std::optional<PlayError> error; ///< the command that could not run, which ended the run
    std::size_t skipped = 0;        ///< commands not run because the app had quit
};

/// Runs the commands of a script in order as it reads them until the app quits, then delivers
/// input still waiting in one last frame; stops at the first command that cannot run, and when
/// the player is interrupted or its trace fails. A line that is wrong is skipped: check_script
/// finds them all first, and a script with one does not run. After a quit, an `expect` fails (the app is on no screen) and the other commands
/// are counted as skipped.
[[nodiscard]] ScriptRun run_script(Player& player, ScriptReader& script);

} // namespace app::play
