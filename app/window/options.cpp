// Parsing the command line of screens-app, with CLI11 as the `screens` command does.
#include "app/window/options.hpp"

#include <CLI/CLI.hpp>
#include <array>
#include <cmath>
#include <vector>

#include "app/common/options.hpp"
#include "app/version.hpp"
#include "app/window/layout.hpp"
#include "content/escape.hpp"
#include "content/reader.hpp"

namespace app::window {
namespace {

// Turns the arguments of screens-app into options to run with, a text to print, or a one-line
// error. CLI11 does the splitting and conversion, while the checks around it replace many of its
// messages with the app's own wording. The order is: empty values in the raw arguments, the parse
// itself, leftover arguments, then rules on single values and on options that exclude or need each
// other. The first check that fails decides the message, because each returns at once.
ParsedOptions failed(std::string message) { return ParsedOptions{std::nullopt, {}, std::move(message)}; }

// Shared by two failures: a value that CLI11 cannot convert to a number, and a number outside the
// range.
std::string bad_scale(const std::string& given) {
    return "--scale must be a number from 0.5 to 4, the size of text and buttons against the usual (1), not " +
           content::in_quotes(given);
}

/// A parser's message in our words.
std::string message_of(const CLI::ParseError& error) {
    const std::string text = error.what();
    // Takes the part before the first colon as the option's name; without a colon find returns
    // npos and the whole text is the subject.
    const std::string subject = text.substr(0, text.find(':'));
    // These tests depend on the wording of CLI11's messages. Text that matches neither falls
    // through to the last line, which passes the parser's message on, escaped.
    if (error.get_name() == "ArgumentMismatch" && text.find("At Most 1") != std::string::npos)
        return subject + " is given more than once";
    if (error.get_name() == "ArgumentMismatch" && text.find("missing") != std::string::npos)
        return subject + " needs a value";
    return content::escaped(text);
}

} // namespace

ParsedOptions parse_options(std::span<const std::string_view> args) {
    CLI::App app{"Opens the phone app of 1011 screens in a window.", "screens-app"};
    app.set_version_flag("-V,--version", std::string(app::version), "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    // Makes CLI11 collect arguments it does not know instead of throwing, so that the loops over
    // remaining() can word the error.
    app.allow_extras();
    app.get_formatter()->column_width(24);
    app.footer("--trace prints each event as screens play does: FRAME EVENT [ARG]. --layout prints\n"
               "\"layout SCREEN CONTROL X Y WIDTH HEIGHT\" lines, in window pixels; the back button is\n"
               "[back], the notice of a link that could not be opened [notice], and the note that a\n"
               "screen has no way back [no-way-back].\n\n"
               "Escape, Backspace, Alt+Left and the mouse's back button are the back key (on a phone, its back\n"
               "key); Tab and the arrow keys move between the controls, Enter or Space taps or holds one.\n"
               "Without a display, run it under xvfb-run, or use the headless `screens play`.\n\n" +
               exit_status_help(outcomes));
    Options options;
    // A plain float receives the value, since Options::scale must stay empty when the option is
    // not given; it is copied over after the range check.
    float scale = 0.0F;
    app.add_option("--content", options.content_file, "the content file (default: the built-in content)")
        ->type_name("FILE");
    app.add_option("--start", options.start, "the screen to open first (default: the content's start)")
        ->type_name("NAME");
    CLI::Option* scale_option =
        app.add_option("--scale", scale, "text and button size, 0.5 to 4 (default: from the display's DPI)")
            ->type_name("F");
    app.add_flag("--trace", options.trace, "print what the app asks the host for on standard output");
    app.add_flag("--layout", options.layout, "print where each control is drawn on standard error");
    // Kept as text so that whole_number decides what counts as a number and the error can quote
    // what was typed.
    std::optional<std::string> max_errors;
    app.add_option("--max-errors", max_errors, app::max_errors_help("the content file", content::default_max_errors))
        ->type_name("N");
    app.add_flag("--watch", options.watch,
                 "reload the --content file when it or one of its pictures changes, on the same screen");
    app.add_option("--shots", options.shots,
                   "draw every screen that the content reaches into DIR as NAME.png, with an index.html, and quit")
        ->type_name("DIR");
    app.add_option("--compare", options.compare,
                   "with --shots: compare each picture with GOLDEN/NAME.png; exit 1 when any differs")
        ->type_name("GOLDEN");

    static constexpr std::array<std::string_view, 6> valued{"--content", "--start", "--scale", "--max-errors", "--shots",
                                                            "--compare"};
    // Looks at the raw arguments, so this has to come before the parse; the list holds the options
    // that take a value and must grow with them.
    if (const std::optional<std::string_view> empty = app::option_with_empty_value(args, valued))
        return failed(std::string(*empty) + " needs a value");
    // CLI11's parse of a vector takes arguments from the back, so they are handed over in reverse
    // order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return ParsedOptions{std::nullopt, app.help(), {}};
    } catch (const CLI::CallForVersion&) {
        return ParsedOptions{std::nullopt, "screens-app " + std::string(app::version) + "\n", {}};
    } catch (const CLI::ParseError& error) {
        // An unknown option can be the cause of another parse error, so it is reported in
        // preference to the parser's own message. A lone "-" is too short to count as an option.
        for (const std::string& extra : app.remaining()) {
            if (extra.size() > 1 && extra.starts_with('-')) return failed("unknown option " + content::in_quotes(extra));
        }
        // A value that is no number at all: said as one out of range is.
        if (error.get_name() == "ConversionError" && scale_option->count() == 1)
            return failed(bad_scale(scale_option->results().front()));
        return failed(message_of(error));
    }
    for (const std::string& extra : app.remaining()) {
        // Whatever the first leftover is, the parse ends here: "-x" is an unknown option, while
        // "-" or "file.txt" is an unexpected argument.
        if (extra.size() > 1 && extra.starts_with('-')) return failed("unknown option " + content::in_quotes(extra));
        return failed("unexpected argument " + content::in_quotes(extra) + " (a content file is given with --content FILE)");
    }
    // In Options an empty string means that the option was not given. The count tells the two
    // apart, so an explicit empty value is refused instead of quietly choosing the default.
    for (const auto& [given, name] : {std::pair{&options.content_file, "--content"}, {&options.start, "--start"},
                                      {&options.shots, "--shots"}, {&options.compare, "--compare"}}) {
        if (app.count(name) > 0 && given->empty()) return failed(std::string(name) + " needs a value that is not empty");
    }
    if (max_errors) {
        options.max_errors = app::whole_number(*max_errors);
        if (!options.max_errors) return failed(app::bad_max_errors(content::escaped(*max_errors)));
    }
    if (options.watch && options.content_file.empty())
        return failed("--watch needs --content FILE: it reloads that file when it changes");
    if (options.watch && !options.shots.empty()) return failed("--watch and --shots cannot be given together");
    // Runs after the empty-value check, so an empty shots here means that --shots was not given at
    // all.
    if (!options.compare.empty() && options.shots.empty())
        return failed("--compare needs --shots DIR: it compares the pictures drawn there");
    if (!options.shots.empty() && !options.start.empty())
        return failed("--shots draws every screen that the content reaches; --start does not go with it");
    if (scale_option->count() > 0) {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too;
        // 0.5 and 4 themselves are accepted.
        if (!(scale >= smallest_scale && scale <= largest_scale)) return failed(bad_scale(scale_option->results().front()));
        options.scale = scale;
    }
    return ParsedOptions{options, {}, {}};
}

} // namespace app::window
