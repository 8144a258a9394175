// Running script commands frame by frame and printing the trace.
#include "app/play/player.hpp"

#include <ostream>

#include "content/escape.hpp"
#include "navigation/loader_bases.hpp"

namespace app::play {

void Player::Trace::on_event(const host::Event& event) {
    out_ << host::trace_line(event) << '\n';
    wrote = true;
}

Player::Player(const content::Content& content, std::string_view start, float frame_time, std::ostream& trace)
    : Player(&content, start, frame_time, trace) {}

Player::Player(std::string_view start, float frame_time, std::ostream& trace)
    : Player(nullptr, start, frame_time, trace) {}

Player::Player(const content::Content* content, std::string_view start, float frame_time, std::ostream& trace)
    : out_(trace), trace_(trace), stage_(content != nullptr ? content::Stage(*content) : content::Stage::built_in()),
      runtime_(&stage_), frame_time_(frame_time) {
    // The trace is the record; a long run keeps none of it in memory.
    runtime_.keep_record(false);
    runtime_.set_sink(&trace_);
    (void)runtime_.start(start);
    out_.flush();
}

Player::~Player() = default;

std::optional<content::Control> Player::control(std::string_view name) const {
    return name.starts_with(screen_prefix) ? stage_.find_screen_control(runtime_, name.substr(screen_prefix.size()))
                                           : stage_.find_control(runtime_, name);
}

PlayError Player::no_control(const Command& command) const {
    return PlayError{PlayError::Kind::NoControl, command.line,
                     content::in_quotes(command.name) + " is no control of screen " + std::string(screen())};
}

bool Player::trace_failed() const { return !out_; }

bool Player::stopped() {
    if (stop_flag_ != nullptr && *stop_flag_ != 0) interrupted_ = true;
    return interrupted_ || trace_failed();
}

void Player::run_frames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count && !quit() && !stopped(); ++i) {
        runtime_.run_frame(frame_time_);
        back_waits_ = false;
        // A frame's lines go out with it: someone may be watching a long run, or the reader
        // may have gone, which stops the frames.
        if (trace_.wrote) {
            out_.flush();
            trace_.wrote = false;
        }
    }
    out_.flush();
}

void Player::print_controls() {
    out_ << runtime_.frame() << " controls";
    for (const content::Control& control : controls())
        out_ << ' ' << control.name;
    out_ << '\n';
    out_.flush();
}

std::optional<PlayError> Player::release(const Command& command) {
    const auto pressed = pressed_.find(command.name);
    const bool was_pressed = pressed != pressed_.end();
    if (was_pressed) pressed_.erase(pressed);
    if (const std::optional<content::Control> found = control(command.name)) {
        runtime_.release(found->object);
        return std::nullopt;
    }
    // A finger lifted after its control was destroyed reaches nothing.
    if (was_pressed) return std::nullopt;
    return no_control(command);
}

std::optional<PlayError> Player::run(const Command& command) {
    if (quit() || stopped()) return std::nullopt;
    switch (command.kind) {
    case CommandKind::FrameTime: frame_time_ = command.seconds; return std::nullopt;
    case CommandKind::Frames: run_frames(command.frames); return std::nullopt;
    case CommandKind::Release: return release(command);
    case CommandKind::Back:
        // Released again in the same frame, the key is released once: nothing to keep.
        if (!back_waits_) runtime_.release_key(navigation::back_key);
        back_waits_ = true;
        return std::nullopt;
    case CommandKind::Controls: print_controls(); return std::nullopt;
    case CommandKind::Expect:
        if (screen() == command.name) return std::nullopt;
        return PlayError{PlayError::Kind::ExpectFailed, command.line,
                         "expected screen " + content::escaped(command.name) + ", but the screen is " + std::string(screen())};
    case CommandKind::Press:
    case CommandKind::Tap:
    case CommandKind::Hold:
    case CommandKind::Reset: return act_on(command);
    }
    return std::nullopt;
}

std::optional<PlayError> Player::act_on(const Command& command) {
    const std::optional<content::Control> found = control(command.name);
    if (!found) return no_control(command);
    const host::ObjectId object = found->object;
    if (command.kind == CommandKind::Reset) {
        runtime_.reset(object);
        return std::nullopt;
    }
    runtime_.press(object);
    if (command.kind == CommandKind::Tap) {
        runtime_.release(object);
        runtime_.activate(object);
        return std::nullopt;
    }
    pressed_.insert(command.name);
    if (command.kind == CommandKind::Press) return std::nullopt;
    run_frames(command.frames);
    // A hold that Ctrl-C stopped still lets go of its control, for the next frame: it would
    // otherwise stay pressed, and later frames would finish the hold the user stopped.
    if (quit() || trace_failed()) return std::nullopt;
    return release(command);
}

void Player::finish() {
    if (!quit() && has_pending_input()) run_frames(1);
}

ScriptRun run_script(Player& player, ScriptReader& script) {
    ScriptRun run;
    while (std::optional<ParsedLine> parsed = script.next()) {
        if (parsed->error) continue; // check_script says it, and the script does not run
        const Command& command = *parsed->command;
        if (player.quit()) {
            if (command.kind == CommandKind::Expect) {
                run.error = PlayError{PlayError::Kind::ExpectFailed, command.line, "expected screen " + content::escaped(command.name) + ", but the app quit at frame " +
                                                        std::to_string(player.frame())};
                return run;
            }
            ++run.skipped;
            continue;
        }
        if (std::optional<PlayError> error = player.run(command)) {
            run.error = std::move(error);
            return run;
        }
        if (player.interrupted() || player.trace_failed()) return run;
    }
    player.finish();
    return run;
}

} // namespace app::play
