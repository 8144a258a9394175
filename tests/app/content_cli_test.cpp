// `screens content`, `check` and `graph`: output, format and exit status, run in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/reader.hpp"
#include "tests/support/cli.hpp"

namespace {

using Output = screens_test::CliResult;

// Each test runs a command in-process through `screens` and checks its exit status, standard
// output and standard error apart, since which stream a message goes to is part of what is tested.
// Expected findings are built from the same path string that goes in as the argument, because a
// finding repeats the path as given. `check` and `graph` share `two_errors_lines`: the first must
// print it on standard output with a summary, the second on standard error without one. Expected
// graphs come from `content::write_dot`, so these tests tie the command to the library and leave
// most of the DOT text itself unpinned.
Output screens(const std::vector<std::string>& args, const std::string& input = "") {
    return screens_test::run_cli(args, input);
}

// CLI_FIXTURES must be defined as a string by the build. The strings below are built from this one
// at start-up, in the order they are defined, so it has to stay above them.
const std::string fixtures = CLI_FIXTURES;
const std::string two_errors = fixtures + "/two_errors.json";
const std::string one_warning = fixtures + "/one_warning.json";

// No summary line here, as `graph` prints none; the `check` row adds its own. The two findings
// cover both kinds of help: 'Loader_inf' is one letter short of a known class and gets a
// suggestion, while 'colour' is near no key and gets the whole list.
const std::string two_errors_lines =
    two_errors + ": screens.main_menu[1].components[0].class: error: no component class is named 'Loader_inf' (did you mean 'Loader_info'?)\n" +
    two_errors + ": screens.main_menu[1].colour: error: unknown key 'colour'; an object has only the keys 'name', " +
    "'label', 'text', 'picture', 'alt', 'components', 'activate' and 'children'\n";

TEST(ContentCommand, PrintsTheBuiltInContentAsAContentFile) {
    const Output printed = screens({"content"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    // The output is parsed and compared as content, not as text, so layout may change freely as
    // long as the reader gets the same content back.
    const content::ReadResult read = content::read_content(printed.out);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(read.content.has_value());
    EXPECT_TRUE(*read.content == content::default_content());
    EXPECT_EQ(screens({"content", "extra"}).status, 2);
}

TEST(CheckCommand, PrintsEachFindingThenASummaryAndFailsOnErrors) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        int status;
    };
    const std::string missing = fixtures + "/no_such_file.json";
    const std::string stdin_document = R"({"screens": {"main_menu": [{"name": "exit", "components": [{"class": "Exit"}]}]}})";
    // Only errors raise the status: one warning still gives 0. The summary counts are singular for
    // exactly one ("1 error") and plural otherwise, zero included. A file that cannot be opened,
    // or input that is no JSON, counts as one error and gets a summary like any other finding.
    const std::vector<Row> rows = {
        {"the built-in content", {"check"}, "", "<built-in>: 0 errors, 0 warnings\n", 0},
        {"errors", {"check", two_errors}, "", two_errors_lines + two_errors + ": 2 errors, 0 warnings\n",
         1},
        {"a warning", {"check", one_warning}, "",
         one_warning + ": screens.info: warning: no tap, hold or back key leads here from the start screen " +
             "'main_menu'\n" + one_warning + ": 0 errors, 1 warning\n",
         0},
        {"a missing file", {"check", missing}, "",
         missing + ": error: cannot open '" + missing + "': No such file or directory\n" + missing +
             ": 1 error, 0 warnings\n",
         1},
        {"standard input", {"check", "-"}, stdin_document, "<stdin>: 0 errors, 0 warnings\n", 0},
        {"standard input that is no JSON", {"check", "-"}, "{", 
         "<stdin>: error: line 1, column 2: syntax error while parsing object key - unexpected end of input; "
         "expected string literal\n<stdin>: 1 error, 0 warnings\n",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Output checked = screens(row.args, row.input);
        EXPECT_EQ(checked.out, row.out);
        // Empty even in the failing rows: for `check` the findings are the result, so they belong
        // on standard output.
        EXPECT_EQ(checked.err, "");
        EXPECT_EQ(checked.status, row.status);
    }
}

TEST(CheckCommand, BadUsageExitsTwoAndPrintsNoFindings) {
    // The element type is spelled out because nested braces alone give the loop nothing to deduce
    // it from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", "a.json", "b.json"}, std::vector<std::string>{"check", "--strict"},
          std::vector<std::string>{"graph", "a.json", "b.json"}}) {
        const Output checked = screens(args);
        EXPECT_EQ(checked.status, 2);
        // With `check`, a file that cannot be opened is reported on standard output, so an empty
        // one also shows that the first name was not checked before the second was refused.
        EXPECT_EQ(checked.out, "");
        EXPECT_NE(checked.err.find("--help lists the options"), std::string::npos) << checked.err;
    }
}

TEST(GraphCommand, PrintsDotOrTheErrorsOnStandardError) {
    const Output built_in = screens({"graph"});
    EXPECT_EQ(built_in.status, 0);
    EXPECT_EQ(built_in.out, content::write_dot(content::default_content()));

    // Standard output is kept for DOT, so the findings move to standard error, and content with
    // errors gives 2 here where `check` gives 1.
    const Output bad = screens({"graph", two_errors});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, two_errors_lines);

    // One part of it, from a screen and to a depth.
    const Output part = screens({"graph", "--from=ltr_00", "--depth", "2"});
    EXPECT_EQ(part.status, 0);
    // `--from=ltr_00` and `--depth 2` cover both ways to give a value. With a start screen
    // `write_dot` may have no result; `value()` then throws and fails the test.
    EXPECT_EQ(part.out, content::write_dot(content::default_content(), "ltr_00", 2).value());
    // 'main_men' is close enough to a screen's name for a suggestion, 'nowhere' is not. The last
    // two depths lie just outside the range on either side: -1, and 18446744073709551616, which is
    // one more than 64 unsigned bits hold.
    const struct Row {
        std::vector<std::string> args;
        int status; // 1 for a screen that is not there, as `show` gives; 2 for bad usage
        std::string message;
    } refused_rows[] = {
        {{"graph", "--from", "nowhere"}, 1, "screens graph: --from: the content has no screen 'nowhere'\n"},
        {{"graph", "--from", "main_men"}, 1,
         "screens graph: --from: the content has no screen 'main_men' (did you mean 'main_menu'?)\n"},
        {{"graph", "--depth", "1"}, 2, "screens graph: --depth requires --from\n"},
        {{"graph", "--from", "ltr_00", "--depth", "-1"}, 2,
         "screens graph: bad value '-1' for --depth; it is a whole number of moves, from 0 to 18446744073709551615\n"},
        {{"graph", "--from", "ltr_00", "--depth", "18446744073709551616"}, 2,
         "screens graph: bad value '18446744073709551616' for --depth; it is a whole number of moves, from 0 to "
         "18446744073709551615\n"},
    };
    for (const Row& row : refused_rows) {
        SCOPED_TRACE(row.message);
        const Output refused = screens(row.args);
        EXPECT_EQ(refused.status, row.status);
        EXPECT_EQ(refused.out, "");
        // Only the start is compared, so text after the message is left free.
        EXPECT_TRUE(refused.err.starts_with(row.message)) << refused.err;
    }

    // Warnings do not stop a graph: it is how one sees them.
    const Output warned = screens({"graph", one_warning});
    EXPECT_EQ(warned.status, 0);
    // `info` is the screen that no move reaches, yet its own dashed edge is still drawn.
    EXPECT_NE(warned.out.find("\"info\" -> \"main_menu\" [style=dashed"), std::string::npos) << warned.out;
    EXPECT_EQ(warned.err, "");
}

} // namespace
