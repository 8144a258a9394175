// The `screens` command line: dispatch and usage.
#include "app/cli/cli.hpp"

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/cli/catalogue_commands.hpp"
#include "app/cli/content_commands.hpp"
#include "app/cli/play_command.hpp"
#include "app/cli/usage.hpp"

namespace app::cli {

void print_usage(std::ostream& out) {
    out << "usage: screens COMMAND [ARGS]\n"
           "\n"
           "commands:\n"
           "  list [--section ltr|lts|side] [--level N] [--family tap|hold]\n"
           "                    print the matching screen names, one a line\n"
           "  show NAME         print one screen's catalogue entry\n"
           "  content           print the built-in content as a content file\n"
           "  check [FILE]      check a content file (the built-in content when none, - for\n"
           "                    standard input): errors, warnings and a summary; exit 1 on errors\n"
           "  graph [FILE]      print the navigation graph as Graphviz DOT\n"
           "                    (screens graph | dot -Tsvg > graph.svg)\n"
           "  play [--content FILE] [--start NAME] [--dt SECONDS] [SCRIPT]\n"
           "                    run the app headless from a script and print its trace\n"
           "                    (see screens play --help)\n"
           "  --help            print this text\n";
}

int usage_error(std::ostream& err, std::string_view command, std::string_view message) {
    err << "screens " << command << ": " << message << "\n\n";
    print_usage(err);
    return exit_usage;
}

std::string printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            std::array<char, 5> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
            shown += hex.data();
        }
    }
    return shown;
}

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage_error(err, "", "no command given");
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") {
        print_usage(out);
        return exit_ok;
    }
    if (command == "list") return list_command(rest, out, err);
    if (command == "show") return show_command(rest, out, err);
    if (command == "content") return content_command(rest, out, err);
    if (command == "check") return check_command(rest, in, out, err);
    if (command == "graph") return graph_command(rest, in, out, err);
    if (command == "play") return play_command(rest, in, out, err);
    return usage_error(err, printable(command), "unknown command");
}

} // namespace app::cli
