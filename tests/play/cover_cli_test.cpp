// `screens play --cover` and `--compare TRACE` end to end: the real binary, its output and
// its exit statuses, and what it says of bad options and bad trace files.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.hpp"

namespace {

using screens_test::ProcessResult;
using screens_test::run_screens;
using screens_test::ScratchDir;

const std::string cover_fixture = std::string(PLAY_FIXTURES) + "/cover.json";

TEST(CoverCli, ExitsOneWhenSomethingIsNeverReachedAndZeroWhenAllIs) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* summary;
    } rows[] = {
        {"a screen and two controls never reached", {"play", "--cover", "--content", cover_fixture}, 1,
         "Reached 3 of 4 screens and 7 of 9 controls from main_menu"},
        {"the example", {"play", "--cover", "--content", EXAMPLE_CONTENT}, 0,
         "Reached 4 of 4 screens and 8 of 8 controls from main_menu"},
        {"the built-in content", {"play", "--cover=table"}, 0, "Reached 1011 of 1011 screens and 2025 of 2025 controls"},
        {"from another start, main_menu behind it", {"play", "--cover", "--start", "info", "--content", EXAMPLE_CONTENT},
         0, "Reached 4 of 4 screens and 8 of 8 controls from info"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ProcessResult run = run_screens(row.args);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(std::string("\n") + row.summary), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Never reached:") != std::string::npos, row.status == 1);
    }
}

TEST(CoverCli, JsonParsesAndTheTraceIsTheWalks) {
    const ProcessResult json = run_screens({"play", "--cover=json", "--content", cover_fixture});
    EXPECT_EQ(json.status, 1);
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["reached"]["screens"], 3);
    EXPECT_EQ(report["total"]["controls"], 9);
    EXPECT_EQ(report["screens"][0]["place"], "screens.credits");
    EXPECT_EQ(report["screens"][0]["reached"], false);

    const ProcessResult trace = run_screens({"play", "--cover=trace", "--content", cover_fixture});
    EXPECT_EQ(trace.status, 1);
    EXPECT_TRUE(trace.out.starts_with("0 run main_menu\n0 screen main_menu\n1 tap two screens.main_menu[2]\n"))
        << trace.out;
}

TEST(CompareCli, OwnTraceIsTheSameAndAChangedOneNamesItsFirstLine) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "tap ltr_00\nframes 1\nhold ltr_01 0.5\nback\nframes 1\n");
    const ProcessResult played = run_screens({"play", script});
    ASSERT_EQ(played.status, 0);
    const ProcessResult walked = run_screens({"play", "--cover=trace", "--content", EXAMPLE_CONTENT});
    ASSERT_EQ(walked.status, 0);

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string golden;
    } runs[] = {
        {"a script", {"play", script}, played.out},
        {"the walk", {"play", "--cover", "--content", EXAMPLE_CONTENT}, walked.out},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        std::vector<std::string> args = run.args;
        args.insert(args.begin() + 1, {"--compare", dir.write("golden", run.golden)});
        const ProcessResult same = run_screens(args);
        EXPECT_EQ(same.status, 0) << same.out << same.err;
        EXPECT_TRUE(same.out.starts_with("The trace is the same as ")) << same.out;

        // The third line changed.
        std::string changed = run.golden;
        std::size_t third = 0;
        for (int i = 0; i < 2; ++i) third = changed.find('\n', third) + 1;
        const std::string line = changed.substr(third, changed.find('\n', third) - third);
        changed.replace(third, line.size(), "99 open nowhere");
        args[2] = dir.write("changed", changed);
        const ProcessResult differs = run_screens(args);
        EXPECT_EQ(differs.status, 1);
        EXPECT_EQ(differs.err, "");
        EXPECT_TRUE(differs.out.starts_with("The trace differs from '" + args[2] + "' first at line 3:\n  " + args[2] +
                                            ":3: 99 open nowhere\n  this run:3: " + line + "\n"))
            << differs.out;
        EXPECT_NE(differs.out.find("\n-99 open nowhere\n+" + line + "\n"), std::string::npos) << differs.out;
    }
}

// The walk of the example as it was kept: what a maker's CI runs on their own content.
TEST(CompareCli, TheKeptWalkOfTheExampleStillHolds) {
    const ProcessResult run = run_screens(
        {"play", "--cover", "--content", EXAMPLE_CONTENT, "--compare", std::string(PLAY_FIXTURES) + "/welcome.cover.trace"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("The trace is the same as ")) << run.out;
}

// A script that fails keeps its own status; its trace is still compared.
TEST(CompareCli, AFailedExpectIsStillAFailure) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "tap ltr_00\nframes 1\nexpect main_menu\n");
    const std::string golden = dir.write("golden", "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n");
    const ProcessResult run = run_screens({"play", "--compare", golden, script});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(":3: expected screen main_menu, but the screen is ltr_00"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.starts_with("The trace is the same as ")) << run.out;
}

TEST(CompareCli, BadTraceOrOptionsExitTwoAndRunNothing) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "tap ltr_00\n");
    const std::string with_nul = dir.write("nul", std::string("0 screen main_menu\n\0", 20));
    const std::string not_utf8 = dir.write("latin1", "0 screen caf\xE9\n");
    const std::string huge = dir.write("huge", "");
    std::filesystem::resize_file(huge, std::uintmax_t{257} * 1024 * 1024); // sparse: nothing is written
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {"a missing trace", {"play", "--compare", dir.path().string() + "/none", script},
         "cannot read the trace '" },
        {"a directory", {"play", "--compare", dir.path().string(), "--cover"}, "Is a directory"},
        {"a NUL byte", {"play", "--compare", with_nul, script}, "it is no text file (a NUL byte at offset 19)"},
        {"no UTF-8", {"play", "--compare", not_utf8, script}, "it is no UTF-8 text (at offset 12"},
        {"too large", {"play", "--compare", huge, "--cover"}, "a trace to compare with may have"},
        {"a script with --cover", {"play", "--cover", script}, "--cover walks the content by itself and takes no SCRIPT"},
        {"an unknown format", {"play", "--cover=xml"}, "--cover: 'xml' is no format; the formats are table"},
        {"a format with --compare", {"play", "--cover=json", "--compare", script}, "--compare prints the difference"},
        {"no hold ever fires", {"play", "--cover", "--dt", "0"}, "no number of frames reaches the hold time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ProcessResult run = run_screens(row.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "nothing ran";
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
}

} // namespace
