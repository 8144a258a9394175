// Parsing the command line of screens-app.
#include "app/window/options.hpp"

#include <ostream>

#include "content/escape.hpp"

namespace app::window {
namespace {

ParsedOptions failed(std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; }

std::string quoted(std::string_view text) { return content::in_quotes(text); }

} // namespace

ParsedOptions parse_options(std::span<const std::string_view> args) {
    Options options;
    bool have_content = false;
    bool have_start = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        std::optional<std::string_view> inline_value;
        if (const auto equals = option.find('=');
            option.starts_with("--") && equals != std::string_view::npos) {
            inline_value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        if (option == "--content" || option == "--start") {
            bool& seen = option == "--content" ? have_content : have_start;
            if (seen) return failed(std::string(option) + " is given more than once");
            std::string_view value;
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return failed(std::string(option) + " needs a value" +
                              (option == "--content" ? " (a content file)" : " (a screen name)"));
            }
            if (value.empty()) return failed(std::string(option) + " needs a value that is not empty");
            seen = true;
            (option == "--content" ? options.content_file : options.start) = std::string(value);
            continue;
        }
        const bool flag = option == "--trace" || option == "--layout" || option == "--help" || option == "-h";
        if (flag && inline_value) return failed(std::string(option) + " takes no value");
        if (option == "--trace") {
            options.trace = true;
        } else if (option == "--layout") {
            options.layout = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option.starts_with("-")) {
            return failed("unknown option " + quoted(args[i]));
        } else {
            return failed("unexpected argument " + quoted(option) +
                          " (a content file is given with --content FILE)");
        }
    }
    return ParsedOptions{options, {}};
}

void print_usage(std::ostream& out) {
    out << "usage: screens-app [--content FILE] [--start NAME] [--trace] [--layout]\n"
           "\n"
           "Opens the app in a window. Escape (the back key on a phone) goes back.\n"
           "\n"
           "options:\n"
           "  --content FILE    the screen content to show (JSON); the built-in content when not given\n"
           "  --start NAME      the screen to open first; the content's start screen when not given\n"
           "  --trace           print what the app asks the host for, one line per event\n"
           "                    (\"FRAME EVENT [ARG]\", as screens play prints it), on standard output\n"
           "  --layout          print where each control is drawn, in window pixels, on standard\n"
           "                    error whenever that changes: \"layout SCREEN CONTROL X Y WIDTH HEIGHT\"\n"
           "  --help            print this text\n"
           "\n"
           "Without a display, run it under xvfb-run, or use the headless `screens play`.\n";
}

} // namespace app::window
