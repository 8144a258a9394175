// `screens list` and `screens show`, run in process with string streams.
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cli.hpp"

namespace screens_test {
namespace {

using Result = CliResult;

// Runs the command line program in process and compares its status, standard output and standard
// error with what tables of arguments call for. Status 0 goes with an empty standard error, 1 with
// a well-formed `show` whose name is not in the catalogue, and 2 with a usage error; the tests of
// those two failures also want standard output empty. The last test feeds in odd arguments and
// asks only for a failure with some message.
Result run(const std::vector<std::string>& args) { return run_cli(args); }

// A final newline adds no empty line, so "a\nb\n" gives two lines and empty text gives none, as
// the rows with count 0 need. An empty line in the middle is kept and would upset the count.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Different options narrow the list, while repeats of one option widen it: (lts or side) and level
// 1 leaves only lts. The counts check each other: 822 hold and 189 tap make 1011, and the 822 hold
// screens with the one tap screen ltr_00 make the 823 of section ltr. A filter that matches
// nothing is still a success with status 0.
TEST(ListCommand, OptionsCombineAndTheOutputIsAscending) {
    const struct Row {
        std::vector<std::string> args;
        std::size_t count;
        const char* first;
        const char* last;
    } rows[] = {
        {{"list"}, 1011, "credits", "privacy_policy"},
        {{"list", "--section", "side"}, 8, "credits", "privacy_policy"},
        {{"list", "--section", "ltr"}, 823, "ltr_00", "ltr_33_00_80"},
        {{"list", "--section", "ltr", "--level", "4"}, 729, "ltr_01_00_00", "ltr_33_00_80"},
        {{"list", "--level", "4", "--section", "lts"}, 142, "lts_btb_avf_cnr", "lts_voc_act_y"},
        {{"list", "--section", "lts", "--level", "1"}, 1, "lts", "lts"},
        {{"list", "--family", "hold"}, 822, "ltr_01", "ltr_33_00_80"},
        {{"list", "--family", "tap"}, 189, "credits", "privacy_policy"},
        {{"list", "--family", "tap", "--section", "ltr"}, 1, "ltr_00", "ltr_00"},
        {{"list", "--section", "lts", "--level", "4", "--family", "tap"},
         142,
         "lts_btb_avf_cnr",
         "lts_voc_act_y"},
        {{"list", "--section", "lts", "--family", "hold"}, 0, nullptr, nullptr},
        {{"list", "--section", "side", "--level", "2"}, 0, nullptr, nullptr},
        // --opt=value is --opt value; an option given twice matches either value.
        {{"list", "--section=side"}, 8, "credits", "privacy_policy"},
        {{"list", "--family", "tap", "--family", "hold"}, 1011, "credits", "privacy_policy"},
        {{"list", "--section=lts", "--section", "side", "--level=1"}, 1, "lts", "lts"},
    };
    for (const Row& row : rows) {
        std::string what;
        for (const std::string& arg : row.args)
            what += arg + ' ';
        SCOPED_TRACE(what);
        const Result result = run(row.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        const auto lines = lines_of(result.out);
        // An ASSERT, because front() and back() below need a list that is not empty whenever the
        // row's count is not 0.
        ASSERT_EQ(lines.size(), row.count);
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
        // In a sorted list equal names would be neighbours, so this rules out duplicates.
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
        // Such a row has null names and no lines, so there is nothing to compare.
        if (row.count == 0) continue;
        EXPECT_EQ(lines.front(), row.first);
        EXPECT_EQ(lines.back(), row.last);
    }
}

TEST(ListCommand, BadOptionOrValueSaysWhatIsWrongAndReturnsTwo) {
    // These rows fix the exact wording. An empty value after "=" does not take the next argument
    // instead: `--section= ltr` still needs a value. A near miss such as "shw" gets a suggestion
    // in place of the list of commands.
    const struct Row {
        std::vector<std::string> args;
        std::string message; // the first line of stderr
    } named[] = {
        {{"list", "--foo"}, "screens list: unknown option '--foo'"},
        {{"list", "extra"}, "screens list: unexpected argument 'extra'"},
        {{"list", "--section"}, "screens list: --section needs a value"},
        {{"list", "--section=", "ltr"}, "screens list: --section needs a value"},
        {{"list", "--start="}, "screens list: unknown option '--start='"},
        {{"--help=foo"}, "screens: unexpected argument 'foo' to --help"},
        {{"list", "--help="}, "screens list: unexpected argument '' to --help"},
        {{"--version", "extra"}, "screens: unexpected argument 'extra'"},
        {{"list", "--level", "x"}, "screens list: bad value 'x' for --level; it is a level from 1 to 4"},
        // The range is the catalogue's: no screen has level 0 or 5, and none is listed silently.
        {{"list", "--level", "0"}, "screens list: bad value '0' for --level; it is a level from 1 to 4"},
        {{"list", "--level=5"}, "screens list: bad value '5' for --level; it is a level from 1 to 4"},
        {{"list", "--family=Tap"}, "screens list: bad value 'Tap' for --family; it is tap or hold"},
        {{"bogus"}, "screens: unknown command 'bogus'; the commands are list, show, content, check, graph, play or help"},
        {{"shw"}, "screens: unknown command 'shw' (did you mean 'show'?)"},
        {{"list", "show"}, "screens list: unexpected argument 'show'"}, // one command a run
        // After "--" nothing is an option.
        {{"list", "--", "--level"}, "screens list: unexpected argument '--level'"},
        {{"show", "ltr_00", "--", "-x"}, "screens show: unexpected argument '-x'"},
        {{"help", "bogus"}, "screens help: unknown command 'bogus'; the commands are list, show, content, check, graph, play or help"},
        {{}, "screens: no command given; the commands are list, show, content, check, graph, play or help"},
    };
    for (const Row& row : named) {
        SCOPED_TRACE(row.message);
        const Result result = run(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Later lines of the message are left to the second table; without a newline, find gives
        // npos and the whole text is compared.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), row.message);
    }
    // Here only the status, the empty output and the closing hint count. A level has to be a
    // number as a whole, so "4x" and " 4" fail, and so does one with too many digits. A valid
    // option before the bad one changes nothing.
    const std::vector<std::vector<std::string>> rows = {
        {"list", "--section"},
        {"list", "--section", "LTR"},
        {"list", "--section", ""},
        {"list", "--level"},
        {"list", "--level", "x"},
        {"list", "--level", "-1"},
        {"list", "--level", "4x"},
        {"list", "--level", " 4"},
        {"list", "--level", "99999999999999999999999"},
        {"list", "--family", "Tap"},
        {"list", "--family", "tap", "--bogus", "1"},
        {"list", "--bogus"},
        {"list", "ltr"},
        {"list", ""},
        {"list", "--section", "ltr", "--level"},
        {"bogus"},
        {},
    };
    for (const auto& args : rows) {
        std::string what;
        for (const std::string& arg : args)
            what += "[" + arg + "] ";
        SCOPED_TRACE(what);
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "nothing half-listed";
        // The hint depends on whether a command was recognised: with none or "bogus" it points to
        // the program's help, otherwise to the command's. empty() is tested first because args[0]
        // does not exist in the last row.
        EXPECT_NE(result.err.find(args.empty() || args[0] == "bogus" ? "(screens --help lists the commands)"
                                                                     : "--help lists the options"),
                  std::string::npos)
            << result.err;
    }
}

TEST(ShowCommand, PrintsTheWholeEntry) {
    const Result result = run({"show", "ltr_02"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Compared as a whole, so the order of the fields is fixed and an added field fails here.
    EXPECT_EQ(result.out, "name: ltr_02\n"
                          "section: ltr\n"
                          "level: 2\n"
                          "family: hold\n"
                          "single-instance: yes\n"
                          "loader: Loader_ltr_02\n"
                          "operation: Load_ltr_02\n");
    // A side screen has no level, which is printed as "none" and not left out.
    const Result side = run({"show", "info_ltr"});
    EXPECT_NE(side.out.find("section: side\nlevel: none\nfamily: tap\nsingle-instance: no\n"),
              std::string::npos)
        << side.out;
}

TEST(ShowCommand, NonNamePrintsOneLineNamingItAndReturnsOne) {
    // Names match exactly, case and spaces included. The message repeats the argument in printable
    // form: valid UTF-8 such as C3 A9 stays, a lone E9 becomes \xE9, and a newline becomes \x0A so
    // that it cannot start a second line. Of 100000 characters the first 256 are shown, then the
    // full length. The string with a NUL is given its length of 5, or it would end after "lts".
    const struct Row {
        std::string arg;
        std::string shown;
    } rows[] = {
        {"ltr_04", "ltr_04"},
        {"LTR_01", "LTR_01"},
        {" lts", " lts"},
        {"devemail", "devemail"},
        {"", "''"},
        {"l\xc3\xa9ts", "l\xc3\xa9ts"},
        {"l\xe9ts", "l\\xE9ts"},
        {"lts\xe2\x80\xae", "lts\\u202E"},
        {std::string("lts\0x", 5), "lts\\x00x"},
        {"lts\nforged line", "lts\\x0Aforged line"},
        {std::string(100000, 'a'), std::string(256, 'a') + "...[100000 bytes]"},
        {"main_men", "'main_men' is no screen name of the catalogue (did you mean 'main_menu'?)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.substr(0, 40));
        const Result result = run({"show", row.arg});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // One newline in all, and the check below that it comes last, make exactly one line;
        // back() also needs the text not to be empty.
        ASSERT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line";
        EXPECT_EQ(result.err.back(), '\n');
        EXPECT_NE(result.err.find(row.shown), std::string::npos) << result.err.substr(0, 200);
    }
}

TEST(ShowCommand, MissingOrExtraArgumentsAreUsageErrors) {
    // Both names in the second case are screens of the catalogue, so it is their number that is
    // refused.
    for (const auto& args : std::vector<std::vector<std::string>>{{"show"}, {"show", "lts", "ltr_00"}}) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("screens show --help"), std::string::npos);
    }
}

TEST(Cli, EveryCommandHasItsHelpAndTheProgramItsVersion) {
    for (const char* command : {"list", "show", "content", "check", "graph", "play"}) {
        SCOPED_TRACE(command);
        for (const char* flag : {"--help", "-h"}) {
            const Result result = run({command, flag});
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            EXPECT_NE(result.out.find(std::string("Usage: screens ") + command), std::string::npos) << result.out;
        }
        // `help list` and `list --help` have to print the same text.
        EXPECT_EQ(run({"help", command}).out, run({command, "--help"}).out);
    }
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "screens " SCREENS_VERSION "\n");
}

TEST(Cli, OddArgumentsNeverCrash) {
    const std::string long_text(1 << 20, 'x');
    // The length is given because the first byte is NUL, which would otherwise make the string
    // empty.
    const std::string bytes = std::string("\0\x01\x7f\x80\xfe\xff", 6);
    for (const std::string& odd : {long_text, bytes, std::string(), std::string("--"), std::string("-")}) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {odd},
                 {"list", odd},
                 {"list", odd, odd},
                 {"list", "--section", odd},
                 {"list", "--level", odd},
                 {"list", "--family", odd},
                 {"show", odd},
                 {"show", odd, odd},
             }) {
            // "--" ends the options: a list after it lists all.
            if (odd == "--" && args.size() > 1 && args[0] == "list" && args[1] == "--") continue;
            const Result result = run(args);
            // Either failure will do: 1 from `show` with a text that names no screen, 2 from a
            // usage error.
            EXPECT_TRUE(result.status == 1 || result.status == 2) << result.status;
            EXPECT_FALSE(result.err.empty());
        }
    }
}

} // namespace
} // namespace screens_test
