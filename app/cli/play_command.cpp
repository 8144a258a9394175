// `screens play`: options, the content, the script, and the interactive loop.
#include "app/cli/play_command.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/cli/cli.hpp"
#include "app/cli/usage.hpp"
#include "app/play/player.hpp"
#include "app/play/script.hpp"
#include "content/default_content.hpp"
#include "content/reader.hpp"

namespace app::cli {
namespace {

/// What messages call a script read from standard input.
constexpr std::string_view stdin_name = "<stdin>";

struct PlayOptions {
    std::optional<std::string> content_file;
    std::optional<std::string> start;
    float frame_time = play::default_frame_time;
    std::optional<std::string> script;
};

void print_play_usage(std::ostream& out) {
    out << "usage: screens play [--content FILE] [--start NAME] [--dt SECONDS] [SCRIPT]\n"
           "\n"
           "Runs the app headless on the content (the built-in content without --content), from\n"
           "SCRIPT or standard input ('-'), and prints what it asks the host for as it happens,\n"
           "one line an event: FRAME EVENT [ARG]. On a terminal with no SCRIPT, each line runs as\n"
           "it is typed. One command a line; blank lines and '#' comments are skipped:\n"
           "\n"
           "  dt SECONDS          the frame time from here on: 0.125 or 1/120 (default --dt, else 1/60)\n"
           "  frames N            run N frames\n"
           "  press NAME          pointer press on the control NAME, at the start of the next frame\n"
           "  release NAME        pointer release on NAME, at the start of the next frame\n"
           "  tap NAME            press, release and activation of NAME, at the start of the next frame\n"
           "  hold NAME SECONDS   press NAME, run the frames that cover SECONDS, release NAME\n"
           "  reset NAME          the reset notification to NAME's components, at the next frame\n"
           "  back                the back key is released during the next frame\n"
           "  controls            print the controls of the current screen\n"
           "  expect NAME         the current screen must be NAME, else exit 1\n"
           "\n"
           "Input with no frames after it runs in one last frame. Exit 0; 1 when a NAME is no control\n"
           "of the screen or an expect fails; 2 for bad options, content or script lines.\n";
}

/// Parses the options; on a bad one prints why and gives the exit status instead.
std::optional<int> parse_options(std::span<const std::string_view> args, PlayOptions& options,
                                 std::ostream& out, std::ostream& err) {
    bool dt_given = false;
    bool only_positional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!only_positional && (arg == "--help" || arg == "-h")) {
            print_play_usage(out);
            return exit_ok;
        }
        if (!only_positional && arg == "--") {
            only_positional = true;
            continue;
        }
        if (!only_positional && arg.starts_with("-") && arg != "-") {
            const bool known = arg == "--content" || arg == "--start" || arg == "--dt";
            if (!known) return usage_error(err, "play", "unknown option '" + printable(arg) + "'");
            if (i + 1 >= args.size()) return usage_error(err, "play", std::string(arg) + " needs a value");
            const std::string_view value = args[++i];
            const bool repeated = (arg == "--content" && options.content_file) ||
                                  (arg == "--start" && options.start) || (arg == "--dt" && dt_given);
            if (repeated) return usage_error(err, "play", std::string(arg) + " is given twice");
            if (arg == "--content") options.content_file = std::string(value);
            if (arg == "--start") options.start = std::string(value);
            if (arg == "--dt") {
                const play::Seconds seconds = play::parse_seconds(value);
                if (!seconds.value) return usage_error(err, "play", "--dt: " + printable(seconds.error));
                options.frame_time = *seconds.value;
                dt_given = true;
            }
            continue;
        }
        if (options.script) return usage_error(err, "play", "more than one SCRIPT: '" + printable(arg) + "'");
        options.script = std::string(arg);
    }
    return std::nullopt;
}

/// The whole file, or why it cannot be read.
std::optional<std::string> read_file(const std::string& path, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "it is a directory";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = "a read failed";
        return std::nullopt;
    }
    return std::move(text).str();
}

void show_screen(const play::Player& player, std::ostream& err) {
    err << player.screen() << " (frame " << player.frame();
    if (player.has_pending_input()) err << "; input waits for the next frame";
    err << "):";
    for (const content::Control& control : player.controls())
        err << ' ' << control.name;
    err << "\n> " << std::flush;
}

/// Each line runs as it is typed; a bad one is reported and skipped.
int play_interactive(play::Player& player, float frame_time, std::istream& in, std::ostream& err) {
    play::ScriptParser parser(frame_time);
    show_screen(player, err);
    std::string text;
    for (std::size_t line = 1; !player.quit() && std::getline(in, text); ++line) {
        const play::ParsedLine parsed = parser.parse_line(text, line);
        if (parsed.error) {
            err << stdin_name << ':' << line << ": " << *parsed.error << '\n';
        } else if (parsed.command) {
            if (const std::optional<play::PlayError> error = player.run(*parsed.command))
                err << stdin_name << ':' << line << ": " << error->message << '\n';
        }
        if (!player.quit()) show_screen(player, err);
    }
    player.finish();
    if (!player.quit()) err << '\n';
    return exit_ok;
}

} // namespace

int play_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    return play_command(args, in, out, err, &in == &std::cin && isatty(STDIN_FILENO) == 1);
}

int play_command(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                 std::ostream& err, bool in_is_terminal) {
    PlayOptions options;
    if (const std::optional<int> status = parse_options(args, options, out, err)) return *status;

    std::optional<content::ReadResult> loaded;
    const content::Content* content = &content::default_content();
    if (options.content_file) {
        loaded = content::read_content_file(*options.content_file);
        for (const content::Diagnostic& diagnostic : loaded->diagnostics)
            err << content::format(diagnostic, *options.content_file) << '\n';
        if (!loaded->content) return exit_usage;
        content = &*loaded->content;
    }
    const std::string start = options.start.value_or(content->start);
    if (!content->screens.contains(start)) {
        err << "screens play: --start: the content has no screen '" << printable(start) << "'\n";
        return exit_usage;
    }

    const bool from_stdin = !options.script || *options.script == "-";
    if (from_stdin && in_is_terminal && !options.script) {
        err << "screens play: one command a line (dt, frames, press, release, tap, hold, reset, back,\n"
               "controls, expect; see screens play --help); Ctrl-D ends\n";
        play::Player player(*content, start, options.frame_time, out);
        return play_interactive(player, options.frame_time, in, err);
    }

    const std::string name = from_stdin ? std::string(stdin_name) : *options.script;
    std::string text;
    if (from_stdin) {
        std::ostringstream all;
        all << in.rdbuf();
        text = std::move(all).str();
    } else {
        std::string error;
        const std::optional<std::string> file = read_file(name, error);
        if (!file) {
            err << "screens play: cannot read the script '" << printable(name) << "': " << error << '\n';
            return exit_usage;
        }
        text = *file;
    }
    const play::Script script = play::parse_script(text, options.frame_time);
    for (const play::ScriptError& error : script.errors)
        err << printable(name) << ':' << error.line << ": " << error.message << '\n';
    if (!script.errors.empty()) return exit_usage;

    play::Player player(*content, start, options.frame_time, out);
    if (const std::optional<play::PlayError> error = play::run_script(player, script.commands)) {
        err << printable(name) << ':' << error->line << ": " << error->message << '\n';
        return exit_failure;
    }
    return exit_ok;
}

} // namespace app::cli
