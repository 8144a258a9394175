// The exit-status rule: what each outcome exits with, every command following it, and each
// --help saying it.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/exit_status.hpp"
#include "tests/support/cli.hpp"
#include "tests/support/exit_status.hpp"

namespace screens_test {
namespace {

using app::Outcome;

// The exit numbers are pinned here once, outcome by outcome, against `app::exit_status`. The help
// text built from the same outcomes is tested next, and then whole commands are run and held to
// both. The command rows name an outcome and not a number, so a row there says why a run ends as
// it does, and the number follows from the rule.
TEST(ExitStatus, EachOutcomeHasItsPublishedStatus) {
    // What scripts and shells rely on: a change here is a change of the programs' interface.
    const struct Row {
        Outcome outcome;
        int status;
    } rows[] = {
        {Outcome::Done, 0},          {Outcome::NotThere, 1},    {Outcome::ExpectFailed, 1},
        {Outcome::NotReached, 1},    {Outcome::TracesDiffer, 1},  {Outcome::ShotsDiffer, 1},
        {Outcome::ContentErrors, 1}, {Outcome::NoWindow, 1},    {Outcome::NotWritten, 1},
        {Outcome::BadUsage, 2},      {Outcome::BadContent, 2},  {Outcome::BadScript, 2},
        {Outcome::BadTrace, 2},
        {Outcome::OutOfMemory, 3},   {Outcome::Interrupted, 130},
    };
    // Catches an outcome added to the rules without a row here: both sides are 15 now. It compares
    // counts only, so a row listed twice could hide one left out.
    ASSERT_EQ(std::size(rows), app::exit_rules.size());
    for (const Row& row : rows) {
        // A scoped enum has no stream output of its own, hence the cast to its number.
        SCOPED_TRACE(static_cast<int>(row.outcome));
        EXPECT_EQ(app::exit_status(row.outcome), row.status);
    }
}

TEST(ExitStatus, HelpGivesALineAStatusWithOnlyTheOutcomesGiven) {
    // Deliberately out of order. The help must still sort by status, and must put the three
    // outcomes that share status 1 in the rules' order: NotWritten is given before NotThere but
    // comes last in the sentence. Status 3 gets no line, because OutOfMemory is not among them.
    const std::vector<Outcome> some{Outcome::Interrupted, Outcome::NotWritten, Outcome::Done, Outcome::NotThere,
                                    Outcome::ExpectFailed, Outcome::BadUsage};
    EXPECT_EQ(app::exit_status_help(some),
              "Exit status:\n"
              "  0    when it succeeds\n"
              "  1    when a screen or control that it names is not there, an expect fails or\n"
              "       the output cannot be written\n"
              "  2    when the command line is wrong\n"
              "  130  when Ctrl-C stops it\n");
    const std::vector<Outcome> all{Outcome::Done,       Outcome::NotThere,    Outcome::ExpectFailed,
                                   Outcome::NotReached, Outcome::TracesDiffer, Outcome::ShotsDiffer,
                                   Outcome::ContentErrors, Outcome::NoWindow, Outcome::NotWritten,
                                   Outcome::BadUsage,   Outcome::BadContent,  Outcome::BadScript,
                                   Outcome::BadTrace,   Outcome::OutOfMemory, Outcome::Interrupted};
    // Eight outcomes share status 1 and four share status 2, so this is the text that wraps most.
    const std::string help = app::exit_status_help(all);
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79U) << line;
    // Wrapping must not lose an outcome, so each one is looked for again in the wrapped text.
    for (const Outcome outcome : all) EXPECT_TRUE(help_gives(help, outcome)) << static_cast<int>(outcome);
}

TEST(ExitStatus, EveryCommandExitsAsTheRuleSaysAndItsHelpSaysSo) {
    const std::string fixtures = CLI_FIXTURES;
    // The first word of `args` must be the command's name, because the loop asks that command for
    // its help.
    const struct Row {
        std::vector<std::string> args;
        std::string input;
        Outcome outcome;
    } rows[] = {
        {{"list"}, "", Outcome::Done},
        {{"list", "--level", "0"}, "", Outcome::BadUsage},
        {{"show", "nope"}, "", Outcome::NotThere},
        {{"content", "extra"}, "", Outcome::BadUsage},
        {{"check", "-"}, "{", Outcome::ContentErrors},
        {{"check", fixtures + "/one_warning.json"}, "", Outcome::Done},
        // A name that is no screen exits 1 wherever it is given, as `show` does.
        {{"graph", "--from", "nope"}, "", Outcome::NotThere},
        {{"graph", "-"}, "{", Outcome::BadContent},
        {{"play", "--start", "nope", "-"}, "frames 1\n", Outcome::NotThere},
        {{"play", "-"}, "tap nope\n", Outcome::NotThere},
        {{"play", "-"}, "expect ltr_00\n", Outcome::ExpectFailed},
        {{"play", "--content", fixtures + "/two_errors.json", "-"}, "", Outcome::BadContent},
        {{"play", "-"}, "fly away\n", Outcome::BadScript},
        {{"play", "--dt", "-1", "-"}, "", Outcome::BadUsage},
        {{"play", "--cover", "--content", fixtures + "/one_warning.json"}, "", Outcome::NotReached},
        {{"play", "--cover", "--content", fixtures + "/one_warning.json", "--compare", fixtures + "/one_warning.json"},
         "", Outcome::TracesDiffer},
        {{"play", "--cover", "--compare", fixtures}, "", Outcome::BadTrace},
        {{"help", "nope"}, "", Outcome::BadUsage},
    };
    // Fetched once, as it does not depend on the row.
    const std::string top = run_cli({"--help"}).out;
    for (const Row& row : rows) {
        std::string what;
        for (const std::string& arg : row.args) what += arg + " ";
        SCOPED_TRACE(what);
        const CliResult result = run_cli(row.args, row.input);
        EXPECT_EQ(result.status, app::exit_status(row.outcome)) << result.err;
        // The status alone would not show that users are told of it: the outcome must also stand
        // in the command's own help and in the top-level help.
        EXPECT_TRUE(help_gives(run_cli({row.args[0], "--help"}).out, row.outcome));
        EXPECT_TRUE(help_gives(top, row.outcome));
    }
    // A command's help lists what it can come to, and no more.
    EXPECT_FALSE(help_gives(run_cli({"content", "--help"}).out, Outcome::NotThere));
    // `list` must not promise a Ctrl-C status, while `play` must.
    EXPECT_FALSE(help_gives(run_cli({"list", "--help"}).out, Outcome::Interrupted));
    EXPECT_TRUE(help_gives(run_cli({"play", "--help"}).out, Outcome::Interrupted));
    EXPECT_TRUE(help_gives(top, Outcome::Interrupted));
    // The top-level help is not simply every outcome in the rules: NoWindow has a status but is
    // not named there.
    EXPECT_FALSE(help_gives(top, Outcome::NoWindow));
}

TEST(ExitStatus, VersionHasItsShortForm) {
    for (const char* flag : {"-V", "--version"}) {
        SCOPED_TRACE(flag);
        const CliResult result = run_cli({flag});
        EXPECT_EQ(result.status, 0);
        // The literals are joined by the compiler, so SCREENS_VERSION has to be a string literal.
        EXPECT_EQ(result.out, "screens " SCREENS_VERSION "\n");
        // `list` alone would succeed; after a version flag it makes the command line wrong.
        EXPECT_EQ(run_cli({flag, "list"}).status, 2) << "what follows it is said, not dropped";
    }
}

} // namespace
} // namespace screens_test
