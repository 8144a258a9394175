// `screens play`: the content, the script, and the interactive loop.
#include "app/cli/play_command.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "app/cli/cover_command.hpp"
#include "app/cli/line_input.hpp"
#include "app/common/options.hpp"
#include "app/play/player.hpp"
#include "app/play/script.hpp"
#include "content/default_content.hpp"
#include "content/loader.hpp"
#include "navigation/loader_bases.hpp"

namespace app::cli {
namespace {

/// What messages call a script read from standard input.
constexpr std::string_view stdin_name = "<stdin>";

Outcome outcome_of(const play::PlayError& error) {
    return error.kind == play::PlayError::Kind::ExpectFailed ? Outcome::ExpectFailed : Outcome::NotThere;
}

// [SECTION] Ctrl-C

volatile std::sig_atomic_t interrupt_flag = 0;

extern "C" void on_interrupt(int /*signal*/) { interrupt_flag = 1; }

/// Ctrl-C sets the flag instead of ending the process, for as long as it lives; no SA_RESTART,
/// so that a read waiting at the prompt returns.
class InterruptCatcher {
public:
    explicit InterruptCatcher(bool catches) : catches_(catches) {
        interrupt_flag = 0;
        if (!catches_) return;
        struct sigaction action {};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        (void)sigaction(SIGINT, &action, &previous_);
    }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    ~InterruptCatcher() {
        if (catches_) (void)sigaction(SIGINT, &previous_, nullptr);
    }

    /// Whether Ctrl-C came since the last call.
    [[nodiscard]] static bool take() noexcept {
        const bool came = interrupt_flag != 0;
        interrupt_flag = 0;
        return came;
    }

private:
    bool catches_;
    struct sigaction previous_ {};
};

// [SECTION] Interactive

const std::vector<std::string> script_words = {"dt",   "frames", "press",  "release", "tap",  "hold",
                                               "reset", "back",  "controls", "expect", "help", "?"};

bool is_input(play::CommandKind kind) {
    using play::CommandKind;
    return kind == CommandKind::Press || kind == CommandKind::Release || kind == CommandKind::Tap ||
           kind == CommandKind::Hold || kind == CommandKind::Reset || kind == CommandKind::Back;
}

std::string screen_line(const play::Player& player) {
    std::string line = std::string(player.screen()) + " (frame " + std::to_string(player.frame()) + "):";
    for (const content::Control& control : player.controls())
        line += " " + std::string(control.name);
    return line;
}

/// What Tab offers: a command as the first word, then a control of the open screen, or for
/// `expect` a screen of the content.
std::vector<std::string> completions(const play::Player& player, const content::Content& content,
                                     std::string_view before, std::string_view word) {
    std::vector<std::string> found;
    const std::size_t first = before.find_first_not_of(" \t");
    auto offer = [&](std::string_view candidate) {
        if (candidate.starts_with(word)) found.emplace_back(candidate);
    };
    if (first == std::string_view::npos) {
        for (const std::string& command : script_words) offer(command);
        return found;
    }
    const std::string_view rest = before.substr(first);
    const std::string_view command = rest.substr(0, rest.find_first_of(" \t"));
    const bool second_word = rest.find_first_not_of(" \t", command.size()) == std::string_view::npos;
    if (!second_word) return found;
    if (command == "expect") {
        for (const auto& screen : content.screens) offer(screen.first);
    } else if (command == "tap" || command == "press" || command == "release" || command == "reset" ||
               command == "hold") {
        // screen:NAME reaches the screen's own object behind a kept one of that name.
        const std::string prefix = word.starts_with(play::screen_prefix) ? std::string(play::screen_prefix) : "";
        for (const content::Control& control : player.controls()) {
            if (!prefix.empty() && control.kept) continue;
            const std::string candidate = prefix + std::string(control.name);
            if (std::find(found.begin(), found.end(), candidate) == found.end()) offer(candidate);
        }
    }
    return found;
}

/// What a person who taps a control that a tap leaves alone, but a hold does not, is told.
std::optional<std::string> tap_hint(const play::Player& player, const play::Command& command) {
    if (command.kind != play::CommandKind::Tap) return std::nullopt;
    const std::optional<content::Control> control = player.control(command.name);
    if (!control || control->taps || !control->holds) return std::nullopt;
    return command.name + " opens on hold: hold " + command.name;
}

/// Each line runs as it is typed: input (a tap, a press, a release, a hold's release, a reset,
/// the back key) takes effect in the next frame, which runs at once. A bad line is reported and
/// skipped; a failed expect too, and the run then exits as a script's would.
int play_interactive(play::Player& player, const content::Content& content, float frame_time, const Io& io) {
    play::ScriptParser parser(frame_time);
    std::unique_ptr<LineInput> lines;
    if (::isatty(STDERR_FILENO) == 1) {
        lines = edited_lines(play_history_file(), io.err, [&](std::string_view before, std::string_view word) {
            return completions(player, content, before, word);
        });
    } else {
        lines = stream_lines(io.in, io.err);
    }
    io.err << "screens play: one command a line; help or ? lists them, Tab completes, Ctrl-D ends\n";
    bool expect_failed = false;
    for (std::size_t line = 1; !player.quit() && !player.trace_failed(); ++line) {
        io.err << screen_line(player) << '\n' << std::flush;
        const std::optional<std::string> text = lines->read_line("> ");
        if (!text) {
            // Ctrl-C at the prompt drops the line being edited (the editor returns none).
            if (InterruptCatcher::take()) {
                io.err << '\n';
                continue;
            }
            break;
        }
        // A line was read: a Ctrl-C that came after it (typed just after Enter) stays for the
        // frames it asks for, which stop at once, instead of being forgotten here.
        const std::string_view typed = *text;
        const std::size_t first = std::min(typed.find_first_not_of(" \t"), typed.size());
        const std::string_view word = typed.substr(first, typed.find_first_of(" \t", first) - first);
        if (word == "help" || word == "?") {
            io.err << script_help();
            continue;
        }
        const play::ParsedLine parsed = parser.parse_line(typed, line);
        if (parsed.error) {
            io.err << stdin_name << ':' << line << ": " << *parsed.error << '\n';
            continue;
        }
        if (!parsed.command) continue;
        // Asked before the tap runs: it is about the control that the tap reaches.
        const std::optional<std::string> hint = tap_hint(player, *parsed.command);
        if (const std::optional<play::PlayError> error = player.run(*parsed.command)) {
            io.err << stdin_name << ':' << line << ": " << error->message << '\n';
            expect_failed = expect_failed || outcome_of(*error) == Outcome::ExpectFailed;
            continue;
        }
        if (is_input(parsed.command->kind)) player.finish();
        if (hint) io.err << *hint << '\n';
        if (player.interrupted()) {
            io.err << "screens play: interrupted at frame " << player.frame() << '\n';
            player.clear_interrupted();
            (void)InterruptCatcher::take();
        }
    }
    player.finish();
    if (!player.quit()) io.err << '\n';
    return exit_status(expect_failed ? Outcome::ExpectFailed : Outcome::Done);
}

// [SECTION] Scripts

int play_script(play::Player& player, play::ScriptReader& script, const std::string& name, const Io& io) {
    const play::ScriptRun run = play::run_script(player, script);
    if (player.interrupted()) {
        io.err << "screens play: interrupted at frame " << player.frame() << '\n';
        return exit_status(Outcome::Interrupted);
    }
    if (run.error) {
        io.err << name << ':' << run.error->line << ": " << run.error->message << '\n';
        return exit_status(outcome_of(*run.error));
    }
    if (run.skipped > 0) {
        io.err << name << ": the app quit at frame " << player.frame() << "; the " << run.skipped
               << (run.skipped == 1 ? " command" : " commands") << " after it did not run\n";
    }
    return exit_status(Outcome::Done);
}

/// The time a hold takes to fire, as help writes it: "0.5".
std::string hold_seconds() {
    std::array<char, 16> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), navigation::hold_threshold);
    return error == std::errc{} ? std::string(text.data(), end) : std::string();
}

} // namespace

std::string script_help() {
    return "One command a line; blank lines and '#' comments are skipped:\n"
           "\n"
           "  dt SECONDS          the frame time from here on: 0.125 or 1/120 (default --dt, else 1/60)\n"
           "  frames N            run N frames\n"
           "  press NAME          pointer press on the control NAME, at the start of the next frame\n"
           "  release NAME        pointer release on NAME, at the start of the next frame\n"
           "  tap NAME            press, release and activation of NAME, at the start of the next frame\n"
           "  hold NAME [SECONDS] press NAME, run the frames that cover SECONDS (default " + hold_seconds() + ", as long\n"
           "                      as a hold takes to open), release NAME\n"
           "  reset NAME          the reset notification to NAME's components, at the next frame\n"
           "  back                the back key is released during the next frame\n"
           "  controls            print the controls of the current screen\n"
           "  expect NAME         the current screen must be NAME, else exit 1\n"
           "\n"
           "A control NAME is looked up on the open screen, kept objects first; screen:NAME leaves them\n"
           "out and finds the screen's own object of that name.\n"
           "\n"
           "A script (at most " + std::to_string(max_script_size >> 20) + " MiB) is read and checked whole before it runs;\n"
           "a frame takes at most " + std::to_string(play::max_inputs_per_frame) + " taps, presses, releases and resets.\n"
           "In a script, input with no frames after it runs in one last frame; after the app quits\n"
           "nothing runs, and an expect fails. Typed on a terminal, input runs its frame at once;\n"
           "help or ? lists the commands.\n";
}

int play_command(const PlayOptions& options, const Io& io) {
    float frame_time = play::default_frame_time;
    if (options.frame_time) {
        const play::Seconds seconds = play::parse_seconds(*options.frame_time);
        if (!seconds.value) return usage_error(io.err, "play", "--dt: " + seconds.error);
        frame_time = *seconds.value;
    }
    if (const std::optional<std::string> wrong = cover_usage_error(options, frame_time, io.process.stdin_is_terminal))
        return usage_error(io.err, "play", *wrong);

    const std::optional<std::size_t> max_errors = options.max_errors.value("play", io.err);
    if (!max_errors) return exit_status(Outcome::BadUsage);
    const bool from_stdin = !options.script || *options.script == "-";
    const bool content_from_stdin = options.content_file && *options.content_file == "-";
    if (content_from_stdin && from_stdin && !options.cover) // --cover reads no script
        return usage_error(io.err, "play",
                           "--content - reads the content from standard input, so the script must be a file: "
                           "give its path as SCRIPT");

    std::optional<content::LoadedContent> loaded;
    // No file: the built-in content, whose screens are made as the run opens them.
    const content::Content* content = nullptr;
    if (options.content_file) {
        const Doing doing("reading the content");
        const std::string& file = *options.content_file;
        loaded = content_from_stdin ? content::load_content_stream(io.in, ".", *max_errors)
                                    : content::load_content_file(file, *max_errors);
        const std::string label = content_from_stdin ? std::string(stdin_name) : file;
        for (const content::Diagnostic& diagnostic : loaded->diagnostics)
            io.err << content::format(diagnostic, label) << '\n';
        if (loaded->stopped) io.err << content::stopped_line(label, *max_errors, app::max_errors_hint) << '\n';
        if (!loaded->content) return exit_status(Outcome::BadContent);
        content = &*loaded->content;
    }
    const std::string start = options.start.value_or(content != nullptr ? content->start : std::string(content::default_start));
    if (content != nullptr ? !content->screens.contains(start) : !content::is_default_screen(start)) {
        io.err << "screens play: --start: the content has no screen " << content::in_quotes(start) << '\n';
        return exit_status(Outcome::NotThere);
    }

    // The trace to compare with is read first: a run that could not be compared is not run.
    std::optional<std::string> golden;
    if (options.compare && !(golden = read_golden_trace(*options.compare, io))) return exit_status(Outcome::BadTrace);
    if (options.cover) {
        return cover_command(content != nullptr ? *content : content::default_content(), start, frame_time,
                             *cover_format(*options.cover), golden, options.compare, io);
    }

    if (from_stdin && io.process.stdin_is_terminal && !options.script && !golden) {
        const InterruptCatcher catcher(io.process.catches_interrupt);
        play::Player player = content != nullptr ? play::Player(*content, start, frame_time, io.out)
                                                 : play::Player(start, frame_time, io.out);
        player.stop_when(&interrupt_flag);
        // Completion offers every screen: only a person at a terminal waits for the whole content.
        return play_interactive(player, content != nullptr ? *content : content::default_content(), frame_time, io);
    }

    // The whole script is read and checked before anything runs: a script runs whole or not at
    // all. It runs from its text, read again line by line, so that only the text is kept.
    const std::string name = from_stdin ? std::string(stdin_name) : content::escaped(*options.script);
    std::optional<Doing> doing(std::in_place, "reading the script");
    const content::TextRead input = from_stdin ? content::read_text_stream(io.in, script_limit)
                                               : content::read_text_file(*options.script, script_limit);
    if (!input.text) {
        io.err << "screens play: cannot read the script '" << name << "': " << input.reason << '\n';
        return exit_status(Outcome::BadScript);
    }
    const play::ScriptErrors checked = play::check_script(*input.text, frame_time, *max_errors);
    for (const play::ScriptError& error : checked.errors)
        io.err << name << ':' << error.line << ": " << error.message << '\n';
    if (checked.stopped)
        io.err << content::stopped_line(from_stdin ? stdin_name : std::string_view(*options.script), *max_errors,
                                        app::max_errors_hint)
               << '\n';
    if (!checked.errors.empty()) return exit_status(Outcome::BadScript);

    doing.emplace("running the script");
    const InterruptCatcher catcher(io.process.catches_interrupt);
    std::ostringstream compared; // with --compare, the trace is held for it instead of printed
    std::ostream& trace = golden ? static_cast<std::ostream&>(compared) : io.out;
    play::Player player = content != nullptr ? play::Player(*content, start, frame_time, trace)
                                             : play::Player(start, frame_time, trace);
    player.stop_when(&interrupt_flag);
    play::ScriptReader script(*input.text, frame_time);
    const int status = play_script(player, script, name, io);
    if (!golden || status == exit_status(Outcome::Interrupted)) return status;
    return std::max(status, compare_with_golden(*golden, *options.compare, compared.view(), io));
}

} // namespace app::cli
