// Play scripts: the text of a script parsed into commands with their line numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::play {

/// The frame time when neither the command line nor the script sets one: 1/60 s in float32.
inline constexpr float default_frame_time = 1.0F / 60.0F;

enum class CommandKind : unsigned char {
    FrameTime, ///< `dt SECONDS`: the frame time of the frames that follow
    Frames,    ///< `frames N`
    Press,     ///< `press NAME`
    Release,   ///< `release NAME`
    Tap,       ///< `tap NAME`: press, release and activation
    Hold,      ///< `hold NAME [SECONDS]`: press, `frames` that cover SECONDS (a hold's own time), release
    Reset,     ///< `reset NAME`
    Back,      ///< `back`: the back key is released during the next frame
    Controls,  ///< `controls`: print the controls of the current screen
    Expect,    ///< `expect NAME`: the current screen must be NAME
};

/// One command of a script.
struct Command {
    CommandKind kind = CommandKind::Frames;
    std::size_t line = 0;     ///< counted from 1
    std::string name;         ///< the control, or for `expect` the screen
    float seconds = 0.0F;     ///< `dt`: the frame time; `hold`: the time held
    std::uint64_t frames = 0; ///< `frames`: the count; `hold`: the frames that cover `seconds`

    friend bool operator==(const Command&, const Command&) = default;
};

/// A line that is not a command, and why.
struct ScriptError {
    std::size_t line = 0;
    std::string message;

    friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

/// A number of seconds, or why the text is none.
struct Seconds {
    std::optional<float> value;
    std::string error;
};

/// Reads "0.125" or "1/120" as seconds, rounded once to float32; the value must be finite and
/// not negative.
[[nodiscard]] Seconds parse_seconds(std::string_view text);

/// The smallest number of frames, at least 1, whose frame times summed in float32 (the way a
/// hold loader sums them) reach `seconds`; none when no number of frames ever does (a frame
/// time of 0, or a sum that stops growing before it gets there).
[[nodiscard]] std::optional<std::uint64_t> covering_frames(float seconds, float frame_time) noexcept;

/// What one line of a script holds: a command, nothing (blank or comment), or an error.
struct ParsedLine {
    std::optional<Command> command;
    std::optional<std::string> error;
};

/// Parses a script line by line. It follows `dt` through the script, since `hold` counts its
/// frames at the frame time in force on its line.
class ScriptParser {
public:
    explicit ScriptParser(float frame_time = default_frame_time) noexcept : frame_time_(frame_time) {}

    [[nodiscard]] ParsedLine parse_line(std::string_view text, std::size_t line);
    /// The frame time in force after the lines parsed so far.
    [[nodiscard]] float frame_time() const noexcept { return frame_time_; }

private:
    float frame_time_;
};

/// Reads a script a line at a time, as it is asked for, keeping none of what it read: a script
/// runs as a stream of commands, never held as a list. Lines end at '\n'; a '\r' before it is
/// ignored.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text, float frame_time = default_frame_time) noexcept
        : text_(text), parser_(frame_time) {}

    /// The next line that holds a command or an error; none at the end of the script.
    [[nodiscard]] std::optional<ParsedLine> next();
    /// The number of the line that next() gave last, counted from 1.
    [[nodiscard]] std::size_t line() const noexcept { return line_; }

private:
    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t line_ = 0;
    ScriptParser parser_;
};

/// The most taps, presses, releases and resets that a script may give one frame: the host
/// keeps them until the frame takes them, and a phone has a handful of fingers. The back key
/// released many times in a frame is released once.
inline constexpr std::size_t max_inputs_per_frame = 4096;

/// The lines of a script that are wrong: the first `max_errors` of them (0: all), and whether
/// there were more, which stopped the reading at the one after.
struct ScriptErrors {
    std::vector<ScriptError> errors;
    bool stopped = false;
};

/// Checks a whole script, starting from the given frame time, without keeping its commands:
/// every line, and that no frame is given more than `max_inputs_per_frame` inputs.
[[nodiscard]] ScriptErrors check_script(std::string_view text, float frame_time, std::size_t max_errors);

/// A whole script: its commands, or every line that is wrong.
struct Script {
    std::vector<Command> commands;
    std::vector<ScriptError> errors;
};

/// Parses a whole script, starting from the given frame time.
[[nodiscard]] Script parse_script(std::string_view text, float frame_time = default_frame_time);

} // namespace app::play
