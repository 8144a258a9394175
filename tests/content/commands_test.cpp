// `screens content`, `check` and `graph`: output, format and exit status, run in-process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/reader.hpp"

namespace {

// Runs the command line inside the test process with string streams in place of the standard ones,
// and compares status, output and error text. Every test goes through screens(), which returns the
// three results together. The expected findings for the faulty fixture are written once and used
// twice: `check` prints them on standard output, followed by a summary, and `graph` prints them on
// standard error without one.
struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// The arguments are views, so the strings behind them must live until the call returns. The input
// is what the command reads when it is given "-" as its file.
Output screens(std::vector<std::string_view> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Output result;
    result.status = app::cli::run(args, in, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The macro must be set by the build to the fixture directory, as a string literal. The constants
// below are built from this one, which works because globals of one source file are initialized
// from top to bottom.
const std::string fixtures = CONTENT_FIXTURES;
const std::string two_errors = fixtures + "/two_errors.json";
const std::string one_warning = fixtures + "/one_warning.json";

const std::string two_errors_lines =
    two_errors + ": screens.main_menu[1].components[0].class: error: no component class is named 'Loader_inf'\n" +
    two_errors + ": screens.main_menu[1].colour: error: unknown key 'colour'; an object has only the keys 'name', " +
    "'label', 'components', 'activate' and 'children'\n";

// A round trip: the printed text, read back, must equal the built-in content, so the output can
// serve as a starting point for a content file.
TEST(ContentCommand, PrintsTheBuiltInContentAsAContentFile) {
    const Output printed = screens({"content"});
    EXPECT_EQ(printed.status, app::cli::exit_ok);
    EXPECT_EQ(printed.err, "");
    const content::ReadResult read = content::read_content(printed.out);
    // Guards the dereference on the next line.
    ASSERT_TRUE(read.content.has_value());
    EXPECT_TRUE(*read.content == content::default_content());
    EXPECT_EQ(screens({"content", "extra"}).status, app::cli::exit_usage);
}

// Only errors change the exit status; a content with warnings alone still exits with exit_ok. The
// summary counts in words, so 1 gives "1 error" or "1 warning" and other counts, 0 included, take
// the plural.
TEST(CheckCommand, PrintsEachFindingThenASummaryAndFailsOnErrors) {
    struct Row {
        const char* what;
        std::vector<std::string_view> args;
        std::string input;
        std::string out;
        int status;
    };
    const std::string missing = fixtures + "/no_such_file.json";
    const std::string stdin_document = R"({"screens": {"main_menu": [{"name": "exit", "components": [{"class": "Exit"}]}]}})";
    // The rows hold views of the paths above, which must therefore outlive them.
    const std::vector<Row> rows = {
        {"the built-in content", {"check"}, "", "<built-in>: 0 errors, 0 warnings\n", app::cli::exit_ok},
        {"errors", {"check", two_errors}, "", two_errors_lines + two_errors + ": 2 errors, 0 warnings\n",
         app::cli::exit_failure},
        {"a warning", {"check", one_warning}, "",
         one_warning + ": screens.info: warning: no tap, hold or back key leads here from the start screen " +
             "'main_menu'\n" + one_warning + ": 0 errors, 1 warning\n",
         app::cli::exit_ok},
        {"a missing file", {"check", missing}, "",
         missing + ": error: cannot open '" + missing + "': No such file or directory\n" + missing +
             ": 1 error, 0 warnings\n",
         app::cli::exit_failure},
        {"standard input", {"check", "-"}, stdin_document, "<stdin>: 0 errors, 0 warnings\n", app::cli::exit_ok},
        {"standard input that is no JSON", {"check", "-"}, "{", 
         "<stdin>: error: line 1, column 2: syntax error while parsing object key - unexpected end of input; "
         "expected string literal\n<stdin>: 1 error, 0 warnings\n",
         app::cli::exit_failure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Output checked = screens(row.args, row.input);
        EXPECT_EQ(checked.out, row.out);
        // Findings are the result of `check`, so even errors go to standard output and leave this
        // empty.
        EXPECT_EQ(checked.err, "");
        EXPECT_EQ(checked.status, row.status);
    }
}

TEST(CheckCommand, BadUsageExitsTwoAndPrintsNoFindings) {
    // Each element names its type because a loop over a braced list cannot deduce it from nested
    // braces.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"check", "a.json", "b.json"}, std::vector<std::string_view>{"check", "--strict"},
          std::vector<std::string_view>{"graph", "a.json", "b.json"}}) {
        const Output checked = screens(args);
        EXPECT_EQ(checked.status, app::cli::exit_usage);
        EXPECT_EQ(checked.out, "");
        EXPECT_NE(checked.err.find("usage: screens"), std::string::npos);
    }
}

TEST(GraphCommand, PrintsDotOrTheErrorsOnStandardError) {
    const Output built_in = screens({"graph"});
    EXPECT_EQ(built_in.status, app::cli::exit_ok);
    EXPECT_EQ(built_in.out, content::write_dot(content::default_content()));

    const Output bad = screens({"graph", two_errors});
    // Content errors count as bad input for `graph`, unlike `check`, which reports the same file
    // with exit_failure.
    EXPECT_EQ(bad.status, app::cli::exit_usage);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, two_errors_lines);

    // Warnings do not stop a graph: it is how one sees them.
    const Output warned = screens({"graph", one_warning});
    EXPECT_EQ(warned.status, app::cli::exit_ok);
    // Nothing leads to info in this fixture, yet the whole graph draws it with its back edge.
    EXPECT_NE(warned.out.find("\"info\" -> \"main_menu\" [style=dashed"), std::string::npos) << warned.out;
    EXPECT_EQ(warned.err, "");
}

TEST(Usage, NamesTheContentCommands) {
    const Output help = screens({"--help"});
    for (const char* line : {"  content ", "  check [FILE] ", "  graph [FILE] ", "dot -Tsvg"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    }
}

} // namespace
