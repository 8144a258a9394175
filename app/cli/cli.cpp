// The `screens` command line: one table of commands, read by CLI11, that gives the usage text,
// each command's --help and the dispatch.
#include "app/cli/cli.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/cli/catalogue_commands.hpp"
#include "app/cli/command.hpp"
#include "app/cli/content_commands.hpp"
#include "app/cli/cover_command.hpp"
#include "app/cli/play_command.hpp"
#include "app/common/options.hpp"
#include "app/version.hpp"
#include "content/reader.hpp"
#include "content/suggest.hpp"

namespace app::cli {
namespace {

/// Every command's options, filled by the parser.
struct Options {
    ListOptions list;
    std::string show_name;
    CheckOptions check;
    GraphOptions graph;
    PlayOptions play;
    std::optional<std::string> help_topic;
};

/// Adds `--max-errors N` to a command that reads a file.
void add_max_errors(CLI::App& app, ErrorLimit& limit, std::string_view what) {
    app.add_option("--max-errors", limit.written, app::max_errors_help(what, content::default_max_errors))->type_name("N");
}

/// One row a command: its name, its line in the usage, how it reads its options and runs, what
/// it can come to besides what every command can (see `every_command`), and what its --help
/// says after the options, if anything.
struct Command {
    std::string_view name;
    std::string_view summary;
    std::function<void(CLI::App&, Options&)> define;
    std::function<int(const Options&, const Io&)> run;
    std::vector<Outcome> outcomes;
    std::string (*footer)() = nullptr;
};

/// What any command can come to.
constexpr std::array every_command{Outcome::Done, Outcome::BadUsage, Outcome::NotWritten, Outcome::OutOfMemory};

std::string command_names();

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"list", "print the names of the matching screens, one a line",
         [](CLI::App& app, Options& o) {
             app.add_option("--section", o.list.sections, "only screens of this section: ltr, lts or side")
                 ->type_name("SECTION");
             app.add_option("--level", o.list.levels, "only screens of this level, " + levels_text())->type_name("N");
             app.add_option("--family", o.list.families, "only screens opened by a tap or by a hold: tap or hold")
                 ->type_name("FAMILY");
         },
         [](const Options& o, const Io& io) { return list_command(o.list, io.out, io.err); },
         {},
         [] {
             return std::string("A screen is listed when it matches every option given; an option given more\n"
                                "than once matches any of its values (--family tap --family hold lists both).");
         }},
        {"show", "print one screen's catalogue entry",
         [](CLI::App& app, Options& o) { app.add_option("NAME", o.show_name, "a screen name")->required()->type_name(""); },
         [](const Options& o, const Io& io) { return show_command(o.show_name, io.out, io.err); },
         {Outcome::NotThere},
         nullptr},
        {"content", "print the built-in content as a content file",
         [](CLI::App&, Options&) {},
         [](const Options&, const Io& io) { return content_command(io); },
         {},
         [] { return std::string("screens content | screens check - reads it back."); }},
        {"check", "check a content file: its errors, warnings and a summary; exit 1 on errors",
         [](CLI::App& app, Options& o) {
             app.add_option("FILE", o.check.file, "the content file; - reads standard input (default: the "
                                                  "built-in content)")
                 ->type_name("");
             add_max_errors(app, o.check.max_errors, "the file");
         },
         [](const Options& o, const Io& io) { return check_command(o.check, io); },
         {Outcome::ContentErrors},
         nullptr},
        {"graph", "print the navigation graph as Graphviz DOT",
         [](CLI::App& app, Options& o) {
             app.add_option("FILE", o.graph.file, "the content file; - reads standard input (default: the "
                                                  "built-in content)")
                 ->type_name("");
             CLI::Option* from =
                 app.add_option("--from", o.graph.from, "only the part that taps and holds reach from this screen")
                     ->type_name("NAME");
             app.add_option("--depth", o.graph.depth, "with --from: at most this many moves from it")
                 ->type_name("N")
                 ->needs(from);
             add_max_errors(app, o.graph.max_errors, "the file");
         },
         [](const Options& o, const Io& io) { return graph_command(o.graph, io); },
         {Outcome::NotThere, Outcome::BadContent},
         [] {
             return std::string("Render it with Graphviz: screens graph --from ltr_00 --depth 2 | dot -Tsvg > part.svg\n"
                                "(the whole graph is some 12 m tall). A content file with errors prints them on\n"
                                "standard error.");
         }},
        {"play", "run the app headless from a script and print its trace",
         [](CLI::App& app, Options& o) {
             app.add_option("--content", o.play.content_file, "the content file (default: the built-in content)")
                 ->type_name("FILE");
             app.add_option("--start", o.play.start, "the screen to open first (default: the content's start)")
                 ->type_name("NAME");
             app.add_option("--dt", o.play.frame_time, "the frame time: 0.125 or 1/120 (default: 1/60)")
                 ->type_name("SECONDS");
             add_max_errors(app, o.play.max_errors, "the content file and the script each");
             app.add_option("SCRIPT", o.play.script, "the script; - or none reads standard input")
                 ->type_name("");
             // A flag, so that --cover never takes the next argument for its format: --cover=json.
             app.add_flag("--cover", o.play.cover,
                          "walk the whole content and report what it reached: table, json or trace")
                 ->type_name("[=FORMAT]");
             app.add_option("--compare", o.play.compare,
                            "hold the trace against TRACE: print the difference, exit 1 if any")
                 ->type_name("TRACE");
         },
         [](const Options& o, const Io& io) { return play_command(o.play, io); },
         {Outcome::NotThere, Outcome::ExpectFailed, Outcome::NotReached, Outcome::TracesDiffer, Outcome::BadContent,
          Outcome::BadScript, Outcome::BadTrace, Outcome::Interrupted},
         [] {
             return "Prints what the app asks the host for as it happens, one event a line: FRAME EVENT [ARG].\n"
                    "On a terminal with no SCRIPT, each line runs as it is typed. Ctrl-C stops the frames\n"
                    "that run, with the trace so far.\n\n" +
                    script_help() + "\n" + cover_help();
         }},
        {"help", "print this help, or a command's (as COMMAND --help does)",
         [](CLI::App& app, Options& o) {
             app.add_option("COMMAND", o.help_topic, "a command: " + command_names())->type_name("");
         },
         nullptr, // run() answers it: it needs the parser's own texts
         {},
         nullptr},
    };
    return table;
}

/// "list, show, ... or help": the commands, for messages and help.
std::string command_names() {
    std::string names;
    for (std::size_t i = 0; i < commands().size(); ++i) {
        if (i > 0) names += i + 1 == commands().size() ? " or " : ", ";
        names += commands()[i].name;
    }
    return names;
}

/// "unknown command 'NAME'", with the command probably meant, or else all of them.
std::string unknown_command(std::string_view name) {
    std::vector<std::string_view> names;
    for (const Command& command : commands()) names.push_back(command.name);
    const std::vector<std::string_view> near = content::NearNames(names).near(name);
    if (!near.empty()) return "unknown command " + content::in_quotes(name) + content::did_you_mean(near);
    return "unknown command " + content::in_quotes(name) + "; the commands are " + command_names();
}

/// The exit statuses that a command's --help lists: what every command can come to, and its own.
std::vector<Outcome> outcomes_of(const Command& command) {
    std::vector<Outcome> outcomes(every_command.begin(), every_command.end());
    outcomes.insert(outcomes.end(), command.outcomes.begin(), command.outcomes.end());
    return outcomes;
}

/// A help's footer with the exit statuses after what the command says of itself.
std::string with_exit_statuses(const std::string& footer, std::span<const Outcome> outcomes) {
    const std::size_t end = footer.find_last_not_of('\n');
    if (end == std::string::npos) return exit_status_help(outcomes);
    return footer.substr(0, end + 1) + "\n\n" + exit_status_help(outcomes);
}

/// Gives `app` the footer that `make` makes, made only when a help is printed: most runs print
/// none, and the footers are the longest texts a run would build. CLI11 ends the footer of a
/// callback with a line break of its own.
void footer_when_shown(CLI::App& app, std::function<std::string()> make) {
    app.footer([make = std::move(make)] {
        std::string text = make();
        if (text.ends_with('\n')) text.pop_back();
        return text;
    });
}

/// What the parser left over: an option that no command has, or an argument too many. CLI11
/// keeps the separator "--" among the extras at times, and drops it at others: a word that
/// `args` give only after their first "--" is an argument, whatever it looks like.
std::optional<std::string> leftover(const CLI::App& app, std::span<const std::string_view> args) {
    const auto separator = std::find(args.begin(), args.end(), std::string_view("--"));
    bool separated = false;
    for (const std::string& arg : app.remaining()) {
        if (arg == "--" && !separated) {
            separated = true;
            continue;
        }
        const bool after_separator =
            separated || (std::find(args.begin(), separator, std::string_view(arg)) == separator &&
                          std::find(separator, args.end(), std::string_view(arg)) != args.end());
        if (!after_separator && arg.size() > 1 && arg.starts_with('-'))
            return "unknown option " + content::in_quotes(arg);
        return "unexpected argument " + content::in_quotes(arg);
    }
    return std::nullopt;
}

/// The command that the arguments name: the first of them, before any "--", that is one.
const Command* named_command(std::span<const std::string_view> args) {
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        for (const Command& command : commands()) {
            if (command.name == arg) return &command;
        }
    }
    return nullptr;
}

/// What CLI11 would take wrongly from the arguments: an option of `level` given "--NAME=" with
/// nothing after the '=' (it would take the next argument as the value), or a value given to
/// --help or --version, which take none (it would be dropped).
std::optional<std::string> misread(const CLI::App& level, std::span<const std::string_view> args) {
    for (const std::string_view arg : args) {
        if (arg == "--") break;
        for (const std::string_view flag : {"-h=", "--help=", "--version="}) {
            if (arg.starts_with(flag))
                return "unexpected argument " + content::in_quotes(arg.substr(flag.size())) + " to " +
                       std::string(flag.substr(0, flag.size() - 1));
        }
    }
    std::vector<std::string> names;
    for (const CLI::Option* option : level.get_options()) {
        if (option->get_type_size() == 0) continue; // a flag (--help and --version are said above)
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    const std::vector<std::string_view> views(names.begin(), names.end());
    if (const std::optional<std::string_view> empty = app::option_with_empty_value(args, views))
        return std::string(*empty) + " needs a value";
    return std::nullopt;
}

/// A parser's message in our words, with its subject quoted.
std::string message_of(const CLI::ParseError& error) {
    std::string text = error.what();
    if (error.get_name() == "ArgumentMismatch" && text.find("At Most 1") != std::string::npos)
        return text.substr(0, text.find(':')) + " is given twice";
    if (error.get_name() == "ArgumentMismatch" && text.find("missing") != std::string::npos)
        return text.substr(0, text.find(':')) + " needs a value";
    return content::escaped(text);
}

} // namespace

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err,
        Process process) {
    CLI::App app{"Runs, checks and draws the phone app of 1011 screens without a window.", "screens"};
    app.set_version_flag("-V,--version", std::string(app::version), "print the version and exit");
    app.set_help_flag("-h,--help", "print this help and exit");
    app.allow_extras();
    app.require_subcommand(0, 1); // one command; a later command's name is an argument (check play)
    app.get_formatter()->column_width(24);
    app.get_formatter()->label("REQUIRED", "");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    Options options;
    std::vector<Outcome> all;
    // A run that names its command first needs only that command's parser: the others' options
    // are not made (most of the work of starting, for a short script). Anything else, help
    // included, may need them all.
    const Command* first = !args.empty() ? named_command(args.first(1)) : nullptr;
    if (first != nullptr && first->name == "help") first = nullptr;
    for (const Command& command : commands()) {
        if (first != nullptr && &command != first) continue;
        CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
        sub->set_help_flag("-h,--help", "print this help and exit");
        sub->allow_extras();
        sub->group("Commands");
        command.define(*sub, options);
        const std::vector<Outcome> outcomes = outcomes_of(command);
        footer_when_shown(*sub, [&command, outcomes] {
            return with_exit_statuses(command.footer != nullptr ? command.footer() : std::string(), outcomes);
        });
        all.insert(all.end(), outcomes.begin(), outcomes.end());
    }
    footer_when_shown(app, [all] { return "Each command's --help tells more of it.\n\n" + exit_status_help(all); });

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    const Io io{in, out, err, process};
    auto selected = [&]() -> const Command* {
        for (const Command& command : commands()) {
            if (first != nullptr && &command != first) continue; // not made
            if (app.got_subcommand(std::string(command.name))) return &command;
        }
        return nullptr;
    };
    const Command* named = named_command(args);
    const CLI::App* named_level = named ? app.get_subcommand(std::string(named->name)) : &app;
    if (const std::optional<std::string> wrong = misread(*named_level, args))
        return usage_error(err, named ? named->name : "", *wrong);
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return exit_status(Outcome::Done);
    } catch (const CLI::CallForVersion&) {
        // --version prints the version and nothing else: what follows it is said, not dropped.
        for (const std::string_view arg : args) {
            if (arg != "--version" && arg != "-V") return usage_error(err, "", "unexpected argument " + content::in_quotes(arg));
        }
        out << "screens " << app::version << '\n';
        return exit_status(Outcome::Done);
    } catch (const CLI::ParseError& error) {
        const Command* command = selected();
        const CLI::App* sub = command ? app.get_subcommand(std::string(command->name)) : &app;
        const std::string name = command ? std::string(command->name) : std::string();
        // An unknown option explains a missing value better than the parser's own complaint.
        if (const std::optional<std::string> extra = leftover(*sub, args)) return usage_error(err, name, *extra);
        return usage_error(err, name, message_of(error));
    }
    const Command* command = selected();
    if (command == nullptr) {
        if (const std::optional<std::string> extra = leftover(app, args)) {
            if (extra->starts_with("unexpected argument"))
                return usage_error(err, "", unknown_command(app.remaining().front()), "the commands");
            return usage_error(err, "", *extra);
        }
        return usage_error(err, "", "no command given; the commands are " + command_names(), "the commands");
    }
    // After "--", what a command without positionals does not take is left to the program.
    for (const CLI::App* level : {static_cast<const CLI::App*>(app.get_subcommand(std::string(command->name))),
                                  static_cast<const CLI::App*>(&app)}) {
        if (const std::optional<std::string> extra = leftover(*level, args)) return usage_error(err, command->name, *extra);
    }
    if (command->run) return command->run(options, io);
    const CLI::App* topic = &app;
    std::string usage = "screens";
    if (options.help_topic) {
        if (!std::any_of(commands().begin(), commands().end(), [&](const Command& c) { return c.name == *options.help_topic; }))
            return usage_error(err, "help", unknown_command(*options.help_topic), "the commands");
        topic = app.get_subcommand(*options.help_topic);
        usage += " " + *options.help_topic;
    }
    out << topic->get_formatter()->make_help(topic, usage, CLI::AppFormatMode::Normal);
    return exit_status(Outcome::Done);
}

} // namespace app::cli
