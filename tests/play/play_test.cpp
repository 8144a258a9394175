// `screens play` end to end: the real binary on scripts and small content files.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <span>
#include <string>
#include <vector>

#include "links/link_settings.hpp"
#include "tests/support/process.hpp"

namespace {

using screens_test::lines_of;
using screens_test::ProcessResult;
using screens_test::run_screens;
using screens_test::ScratchDir;

std::string fixture(std::string_view name) { return std::string(PLAY_FIXTURES) + "/" + std::string(name); }

/// A run of `screens play OPTIONS... SCRIPT` with the script written to a file.
struct Played {
    ProcessResult run;
    std::string script; ///< the script's path, as messages name it
};

Played play(std::string_view script, std::vector<std::string> options = {}) {
    const ScratchDir dir;
    Played played;
    played.script = dir.write("script", script);
    std::vector<std::string> args{"play"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(played.script);
    played.run = run_screens(args);
    return played;
}

/// A script and the whole trace that it prints, exiting 0 with nothing on stderr.
struct ScriptTrace {
    const char* script;
    const char* trace;
};

void expect_traces(std::span<const ScriptTrace> rows) {
    for (const ScriptTrace& row : rows) {
        SCOPED_TRACE(row.script);
        const Played played = play(row.script);
        EXPECT_EQ(played.run.status, 0) << played.run.err;
        EXPECT_EQ(played.run.out, row.trace);
        EXPECT_EQ(played.run.err, "");
    }
}

constexpr std::string_view example_script = "tap ltr_00\n"
                                            "frames 1\n"
                                            "press ltr_01\n"
                                            "frames 40\n"
                                            "back\n"
                                            "frames 1\n";

TEST(PlayTrace, ExampleScriptPrintsExactlyItsTrace) {
    const std::string expected = "0 screen main_menu\n"
                                 "1 open ltr_00\n"
                                 "1 screen ltr_00\n"
                                 "31 open ltr_01\n"
                                 "31 screen ltr_01\n"
                                 "42 open ltr_00\n"
                                 "42 screen ltr_00\n";
    const Played from_file = play(example_script);
    EXPECT_EQ(from_file.run.status, 0);
    EXPECT_EQ(from_file.run.out, expected);
    EXPECT_EQ(from_file.run.err, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"play"}, {"play", "-"}}) {
        SCOPED_TRACE(args.size() == 1 ? "standard input" : "'-'");
        const ProcessResult from_stdin = run_screens(args, example_script);
        EXPECT_EQ(from_stdin.status, 0);
        EXPECT_EQ(from_stdin.out, expected);
    }
}

TEST(PlayTrace, InputWithNoFramesAfterItRunsInOneLastFrame) {
    const ScriptTrace rows[] = {
        {"tap ltr_00\n", "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n"},
        {"frames 2\ntap ltr_00\nframes 0\n", "0 screen main_menu\n3 open ltr_00\n3 screen ltr_00\n"},
        {"tap ltr_00\nframes 1\nback\n",
         "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n2 open main_menu\n"
         "2 screen main_menu\n"},
        // Nothing waits, so no frame is added.
        {"frames 3\ncontrols\n", "0 screen main_menu\n3 controls exit credits developer info love ltr_00 lts "
                                 "privacy_policy\n"},
        {"", "0 screen main_menu\n"},
    };
    expect_traces(rows);
}

TEST(PlayHold, FiresInTheStepWhoseFloat32SumReachesHalfASecond) {
    struct Row {
        const char* frame_time;
        int steps; // the step after the press in which the hold fires
    };
    const Row rows[] = {{"1/120", 61}, {"1/60", 30}, {"1/30", 15}, {"0.125", 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame_time);
        const int fires = 1 + row.steps; // frame 1 opens ltr_00; the press arrives at the start of frame 2
        const std::string open = std::to_string(fires) + " open ltr_01";

        // One step short of the threshold nothing opens; the next step opens.
        const Played pressed =
            play("tap ltr_00\nframes 1\ndt " + std::string(row.frame_time) + "\npress ltr_01\nframes " +
                 std::to_string(row.steps - 1) + "\nexpect ltr_00\nframes 1\nexpect ltr_01\n");
        EXPECT_EQ(pressed.run.status, 0) << pressed.run.err;
        const std::vector<std::string> trace = lines_of(pressed.run.out);
        ASSERT_EQ(trace.size(), 5U) << pressed.run.out;
        EXPECT_EQ(trace[3], open);

        // `hold` runs exactly the frames that cover the time, by default the time a hold takes;
        // the release finds its control gone.
        for (const std::string hold : {"hold ltr_01 0.5", "hold ltr_01"}) {
            SCOPED_TRACE(hold);
            const Played held = play("tap ltr_00\nframes 1\n" + hold + "\ncontrols\n", {"--dt", row.frame_time});
            EXPECT_EQ(held.run.status, 0) << held.run.err;
            const std::vector<std::string> lines = lines_of(held.run.out);
            ASSERT_EQ(lines.size(), 6U) << held.run.out;
            EXPECT_EQ(lines[3], open);
            EXPECT_EQ(lines[4], std::to_string(fires) + " screen ltr_01");
            EXPECT_TRUE(lines[5].starts_with(std::to_string(fires) + " controls back ltr_01_00_00 ")) << lines[5];
        }
    }
}

TEST(PlayBack, BackKeyReturnsToTheParentAndExitQuitsOnMainMenu) {
    const Played played =
        play("tap ltr_00\nframes 1\nback\nframes 1\nexpect main_menu\nback\nframes 3\ncontrols\n");
    EXPECT_EQ(played.run.status, 0) << played.run.err;
    EXPECT_EQ(played.run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n2 open main_menu\n"
                              "2 screen main_menu\n3 quit\n3 log info Quit\n");
}

TEST(PlayBack, QuitEndsTheRunAfterItsFrame) {
    // The frames after the quit and the commands after them do not run, not even a bad name;
    // stderr says how many were skipped, and an expect after the quit fails.
    struct Row {
        const char* script;
        int status;
        std::string err; // after "SCRIPT:"
    };
    const Row after_quit[] = {
        {"back\nframes 10\ncontrols\ntap nosuch\nframes 1\n", 0,
         " the app quit at frame 1; the 3 commands after it did not run\n"},
        {"back\nframes 1\n# a comment\n\nframes 1\n", 0, " the app quit at frame 1; the 1 command after it did not run\n"},
        {"back\nframes 1\nexpect nowhere\n", 1, "3: expected screen nowhere, but the app quit at frame 1\n"},
        {"back\nframes 1\ncontrols\nexpect main_menu\nframes 1\n", 1,
         "4: expected screen main_menu, but the app quit at frame 1\n"},
    };
    for (const Row& row : after_quit) {
        SCOPED_TRACE(row.script);
        const Played played = play(row.script);
        EXPECT_EQ(played.run.status, row.status);
        EXPECT_EQ(played.run.out, "0 screen main_menu\n1 quit\n1 log info Quit\n");
        EXPECT_EQ(played.run.err, played.script + ":" + row.err);
    }
    const ScriptTrace rows[] = {
        {"back\n", "0 screen main_menu\n1 quit\n1 log info Quit\n"},
        {"back\nframes 5\n", "0 screen main_menu\n1 quit\n1 log info Quit\n"},
        // A quit beats a screen asked for in the same frame.
        {"tap ltr_00\nback\nframes 1\n", "0 screen main_menu\n1 open ltr_00\n1 quit\n1 log info Quit\n"},
    };
    expect_traces(rows);
}

TEST(PlayLinks, LinkControlsHandOverExactlyTheBuildSettings) {
    const Played played = play("tap developer\nframes 1\ntap devemail\ntap devfb\nframes 1\nback\nframes 1\n"
                               "tap credits\nframes 1\ntap pellorin\ntap tavik\n");
    EXPECT_EQ(played.run.status, 0) << played.run.err;
    const std::string expected = "0 screen main_menu\n1 open developer\n1 screen developer\n"
                                 "2 link " +
                                 std::string(links::settings::devemail) +
                                 "\n"
                                 "2 link " +
                                 std::string(links::settings::devfb) +
                                 "\n"
                                 "3 open main_menu\n3 screen main_menu\n4 open credits\n4 screen credits\n"
                                 "5 link " +
                                 std::string(links::settings::pellorin) +
                                 "\n"
                                 "5 link " +
                                 std::string(links::settings::tavik) + "\n";
    EXPECT_EQ(played.run.out, expected);
}

TEST(PlaySingleInstance, KeptObjectSurvivesScreenChangesAndListsFirst) {
    struct Row {
        const char* content;
        const char* script;
        const char* trace;
    };
    const Row rows[] = {
        {// Both registered instances are kept: the copies on later screens go at once, and the
         // kept hold loader still opens its screen from another screen.
         "single_instance_kept.json",
         "controls\ntap nato\nframes 1\ncontrols\nhold two 0.5\ncontrols\nback\nframes 1\ncontrols\n",
         "0 screen main_menu\n0 controls nato two exit\n"
         "1 open love_nato\n1 screen love_nato\n1 controls nato two back\n"
         "31 open ltr_02\n31 screen ltr_02\n31 controls nato two back\n"
         "32 open main_menu\n32 screen main_menu\n32 controls nato two exit\n"},
        {// Not kept: each goes with its screen, and the next screen's copy registers anew.
         "single_instance_plain.json",
         "controls\ntap nato\nframes 1\ncontrols\nback\nframes 1\nhold two 0.5\ncontrols\n",
         "0 screen main_menu\n0 controls exit nato two\n"
         "1 open love_nato\n1 screen love_nato\n1 controls back nato\n"
         "2 open main_menu\n2 screen main_menu\n"
         "32 open ltr_02\n32 screen ltr_02\n32 controls back two\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        const Played played = play(row.script, {"--content", fixture(row.content)});
        EXPECT_EQ(played.run.status, 0) << played.run.err;
        EXPECT_EQ(played.run.out, row.trace);
    }
}

TEST(PlayHold, HoldingAControlWithATapRunsOnlyTheHold) {
    // `both` stays across screens; its hold opens ltr_02 and its tap opens info. A hold and
    // its release, however they are written, never tap it as well, as in the window and the page.
    const ScriptTrace rows[] = {
        {"hold both 0.6\nframes 2\ncontrols\n", "0 screen ltr_00\n30 open ltr_02\n30 screen ltr_02\n38 controls both\n"},
        {"press both\nframes 40\nrelease both\nframes 2\n", "0 screen ltr_00\n30 open ltr_02\n30 screen ltr_02\n"},
        {"tap both\nframes 1\n", "0 screen ltr_00\n1 open info\n1 screen info\n"},
    };
    for (const ScriptTrace& row : rows) {
        SCOPED_TRACE(row.script);
        const Played played = play(row.script, {"--content", fixture("hold_and_tap.json")});
        EXPECT_EQ(played.run.status, 0) << played.run.err;
        EXPECT_EQ(played.run.out, row.trace);
    }
}

TEST(PlaySingleInstance, ScreenPrefixReachesTheScreensOwnObjectBehindAKeptOneOfItsName) {
    // On love_nato, `go` is both the kept object from main_menu and the screen's own control.
    const Played played = play("tap go\nframes 1\ncontrols\ntap go\nframes 1\ntap screen:go\nframes 1\n"
                               "expect ltr_00\ncontrols\ntap screen:go\n",
                               {"--content", fixture("kept_name_clash.json")});
    EXPECT_EQ(played.run.status, 1);
    EXPECT_EQ(played.run.out, "0 screen main_menu\n1 open love_nato\n1 screen love_nato\n1 controls go back go\n"
                              "2 open love_nato\n2 screen love_nato\n3 open ltr_00\n3 screen ltr_00\n"
                              "3 controls go back\n");
    EXPECT_EQ(played.run.err, played.script + ":10: 'screen:go' is no control of screen ltr_00\n");
}

TEST(PlayContent, RequestForAScreenTheContentLacksWarnsAndTheScreenStays) {
    const Played played = play("tap ltr_00\nframes 1\nexpect main_menu\ncontrols\n",
                               {"--content", fixture("missing_screen.json")});
    EXPECT_EQ(played.run.status, 0) << played.run.err;
    EXPECT_EQ(played.run.out,
              "0 screen main_menu\n1 open ltr_00\n1 warning no screen ltr_00\n1 controls exit ltr_00\n");
}

TEST(PlayContent, StartOptionOpensTheNamedScreen) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--start", "ltr_00"}, std::vector<std::string>{"--start=ltr_00"}}) {
        SCOPED_TRACE(options[0]);
        const Played played = play("back\nframes 1\nexpect main_menu\n", options);
        EXPECT_EQ(played.run.status, 0) << played.run.err;
        EXPECT_EQ(played.run.out, "0 screen ltr_00\n1 open main_menu\n1 screen main_menu\n");
    }
}

TEST(PlayErrors, BadLinesAndNamesStopWithTheLineAndTheStatus) {
    struct Row {
        std::string script;
        int status;
        std::vector<std::string> messages; // each printed as "SCRIPT:message"
        std::string trace;
    };
    const std::vector<Row> rows = {
        {"frames 1\nfly ltr_00\n",
         2,
         {"2: unknown command 'fly'; the commands are dt, frames, press, release, tap, hold, reset, back, "
          "controls, "
          "expect"},
         ""},
        {"tap\n", 2, {"1: tap: missing NAME (usage: tap NAME)"}, ""},
        {"hold\n", 2, {"1: hold: missing NAME (usage: hold NAME [SECONDS])"}, ""},
        {"dt -0.5\n", 2, {"1: dt: '-0.5' is negative; seconds must be finite and not negative"}, ""},
        {"dt nan\n", 2, {"1: dt: 'nan' is not finite; seconds must be finite and not negative"}, ""},
        {"dt inf\n", 2, {"1: dt: 'inf' is not finite; seconds must be finite and not negative"}, ""},
        {"dt 1/0\n", 2, {"1: dt: '1/0' is not finite; seconds must be finite and not negative"}, ""},
        {"frames 99999999999999999999999\n",
         2,
         {"1: frames: '99999999999999999999999' is more frames than can be counted (at most "
          "18446744073709551615)"},
         ""},
        // Every bad line is reported, and nothing runs.
        {"tap ltr_00\nframes x\nframes 1\ndt -1\n",
         2,
         {"2: frames: 'x' is not a whole number of frames",
          "4: dt: '-1' is negative; seconds must be finite and not negative"},
         ""},
        // A name that is no control stops the run where it stands.
        {"tap ltr_00\nframes 1\ntap lts\nframes 1\n",
         1,
         {"3: 'lts' is no control of screen ltr_00"},
         "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n"},
        {"release ltr_01\n", 1, {"1: 'ltr_01' is no control of screen main_menu"}, "0 screen main_menu\n"},
        {"expect ltr_00\n",
         1,
         {"1: expected screen ltr_00, but the screen is main_menu"},
         "0 screen main_menu\n"},
        // A finger lifted after its control went reaches nothing; lifted again, it is an error.
        {"tap ltr_00\nframes 1\npress ltr_01\nframes 30\nrelease ltr_01\nframes 1\nexpect ltr_01\n",
         0,
         {},
         "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n31 open ltr_01\n31 screen ltr_01\n"},
        {"tap ltr_00\nframes 1\nhold ltr_01 0.5\nrelease ltr_01\n",
         1,
         {"4: 'ltr_01' is no control of screen ltr_01"},
         "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n31 open ltr_01\n31 screen ltr_01\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const Played played = play(row.script);
        EXPECT_EQ(played.run.status, row.status);
        std::string expected;
        for (const std::string& message : row.messages)
            expected += played.script + ":" + message + "\n";
        EXPECT_EQ(played.run.err, expected);
        EXPECT_EQ(played.run.out, row.trace);
    }
}

TEST(PlayOptions, BadOptionsAndBadContentExitTwo) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "frames 1\n");
    struct Row {
        std::vector<std::string> args;
        std::string message; // a part of stderr
    };
    const std::vector<Row> rows = {
        {{"play", "--dt", "-1", script}, "screens play: --dt: '-1' is negative"},
        {{"play", "--dt", "1/0", script}, "screens play: --dt: '1/0' is not finite"},
        {{"play", "--dt"}, "screens play: --dt needs a value"},
        // An empty value given with '=' does not take the next argument.
        {{"play", "--start=", "/dev/null"}, "screens play: --start needs a value"},
        {{"play", "--content=", "x.txt", script}, "screens play: --content needs a value"},
        {{"play", "--dt=", "F", script}, "screens play: --dt needs a value"},
        {{"play", "--fast", script}, "screens play: unknown option '--fast'"},
        {{"play", "--dt", "1/60", "--dt", "1/30", script}, "screens play: --dt is given twice"},
        {{"play", script, script}, "screens play: unexpected argument '" + script + "'"},
        {{"play", "--dt=1/0", script}, "screens play: --dt: '1/0' is not finite"},
        {{"play", (dir.path() / "absent").string()}, "screens play: cannot read the script"},
        {{"play", dir.path().string()}, "': Is a directory"},
        {{"play", dir.write("huge", std::string((16 << 20) + 1, '\n'))},
         "': the script has 16777217 bytes; a script may have at most 16777216 bytes (16 MiB)"},
        {{"play", "--content", fixture("unknown_class.json"), script},
         fixture("unknown_class.json") + ": screens.main_menu[0].components[0].class: error:"},
        {{"play", "--content", (dir.path() / "absent.json").string(), script}, "absent.json"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const ProcessResult run = run_screens(row.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(PlayOptions, StartScreenThatIsNotThereExitsOneAsAnyNameThatIsNoScreen) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "frames 1\n");
    const struct Row {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"play", "--start", "nowhere", script}, "screens play: --start: the content has no screen 'nowhere'\n"},
        {{"play", "--start", "love_nato", "--content", fixture("missing_screen.json"), script},
         "screens play: --start: the content has no screen 'love_nato'\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const ProcessResult run = run_screens(row.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, row.message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(PlayErrors, AScriptFullOfErrorsShowsTheFirstOnesAndSaysThatReadingStopped) {
    std::string script;
    for (int i = 0; i < 300; ++i) script += "fly\n";
    struct Row {
        std::vector<std::string> options;
        std::size_t errors;
        std::string last; ///< after "SCRIPT"
    };
    const std::vector<Row> rows = {
        {{}, 100, ": more than 100 errors; reading stopped after the first 100 (--max-errors N sets the limit, 0 for none)"},
        {{"--max-errors", "2"}, 2, ": more than 2 errors; reading stopped after the first 2 (--max-errors N sets the limit, 0 for none)"},
        {{"--max-errors", "0"}, 300, ":300: unknown command 'fly'; the commands are dt, frames, press, release, tap, hold, reset, back, controls, expect"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.empty() ? "no --max-errors" : row.options.back());
        const Played played = play(script, row.options);
        EXPECT_EQ(played.run.status, 2);
        EXPECT_EQ(played.run.out, "");
        const std::vector<std::string> lines = lines_of(played.run.err);
        ASSERT_EQ(lines.size(), row.errors + (row.errors < 300 ? 1 : 0));
        EXPECT_EQ(lines.front(), played.script + ":1: unknown command 'fly'; the commands are dt, frames, press, release, tap, hold, reset, back, controls, expect");
        EXPECT_EQ(lines.back(), played.script + row.last);
    }
}

TEST(PlayOptions, ContentFromStandardInputNeedsTheScriptInAFile) {
    const ScratchDir dir;
    const std::string script = dir.write("script", "tap ltr_00\nframes 1\n");
    const std::string content = R"({"screens": {"main_menu": [{"name": "ltr_00", "components": [{"class": "Loader_ltr_00"}],
                                    "activate": ["Loader_ltr_00.Load_ltr_00"]}], "ltr_00": []}})";
    const ProcessResult played = run_screens({"play", "--content", "-", script}, content);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n");
    // --cover reads no script: the content alone may come on standard input.
    const ProcessResult covered = run_screens({"play", "--content", "-", "--cover"}, content);
    EXPECT_EQ(covered.status, 0) << covered.err;
    EXPECT_NE(covered.out.find("Reached 2 of 2 screens"), std::string::npos) << covered.out;
    // Its errors name standard input.
    const ProcessResult bad = run_screens({"play", "--content", "-", script}, "{");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.substr(0, 8), "<stdin>:") << bad.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"play", "--content", "-"}, std::vector<std::string>{"play", "--content=-", "-"}}) {
        SCOPED_TRACE(args.back());
        const ProcessResult both = run_screens(args, content);
        EXPECT_EQ(both.status, 2);
        EXPECT_EQ(both.out, "");
        EXPECT_EQ(both.err.substr(0, both.err.find('\n')),
                  "screens play: --content - reads the content from standard input, so the script must be a file: "
                  "give its path as SCRIPT");
    }
}

TEST(PlayInteractive, EachInputLineRunsItsFrameAtOnceAndABadLineIsReportedAndSkipped) {
    // Typed, a tap opens its screen before the next line is read: the hold finds ltr_01, and
    // the back keys each go one screen back instead of meeting in one frame.
    const ProcessResult run = screens_test::run_screens_on_terminal({"play"}, "tap ltr_00\n"
                                                                              "hold ltr_01 0.6\n"
                                                                              "fly away\n"
                                                                              "tap nosuch\n"
                                                                              "back\n"
                                                                              "back\n"
                                                                              "?\n"
                                                                              "back\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n31 open ltr_01\n31 screen ltr_01\n"
                       "38 open ltr_00\n38 screen ltr_00\n39 open main_menu\n39 screen main_menu\n"
                       "40 quit\n40 log info Quit\n");
    EXPECT_NE(run.err.find("<stdin>:3: unknown command 'fly'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("<stdin>:4: 'nosuch' is no control of screen ltr_01"), std::string::npos)
        << run.err;
    // After each line: the screen and its controls; help lists the commands.
    EXPECT_NE(run.err.find("main_menu (frame 0): exit credits developer info love ltr_00 lts privacy_policy\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("ltr_00 (frame 1): back ltr_01 "), std::string::npos);
    EXPECT_NE(run.err.find("  hold NAME [SECONDS] "), std::string::npos);
}

TEST(PlayInteractive, ATapThatOnlyAHoldOpensSaysSoOnStandardErrorAndAFailedExpectExitsOne) {
    // On ltr_00, ltr_01 opens on hold only; back is no control that a tap or hold opens.
    const ProcessResult run = screens_test::run_screens_on_terminal({"play"}, "tap ltr_00\n"
                                                                              "tap ltr_01\n"
                                                                              "tap back\n"
                                                                              "expect ltr_01\n"
                                                                              "hold ltr_01\n"
                                                                              "expect ltr_01\n");
    EXPECT_EQ(run.status, 1) << "an expect failed, as in a script: " << run.err;
    EXPECT_EQ(run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n33 open ltr_01\n33 screen ltr_01\n");
    // Said after the tap's frame ran, before the next prompt.
    const std::size_t hint = run.err.find("ltr_01 opens on hold: hold ltr_01\n");
    EXPECT_LT(run.err.find("ltr_00 (frame 1)"), hint);
    EXPECT_LT(hint, run.err.find("ltr_00 (frame 2)"));
    const auto count = [&](std::string_view text) {
        std::size_t n = 0;
        for (std::size_t at = run.err.find(text); at != std::string::npos; at = run.err.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("opens on hold"), 1U) << run.err;
    EXPECT_EQ(count("<stdin>:4: expected screen ltr_01, but the screen is ltr_00\n"), 1U) << run.err;

    // A script says nothing of it: its tap does what it does, and its trace is the record alone.
    const Played played = play("tap ltr_00\nframes 1\ntap ltr_01\nframes 1\nexpect ltr_00\n");
    EXPECT_EQ(played.run.status, 0);
    EXPECT_EQ(played.run.err, "");
    EXPECT_EQ(played.run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n");
}

TEST(PlayInteractive, OnATerminalTabCompletesTheArrowRecallsAndTheHistoryIsKept) {
    const ScratchDir state;
    const ProcessResult run = screens_test::type_into_screens(
        {"play"},
        {"ta\tltr_0\t\r", // tap ltr_00, completed: the command, then the open screen's control
         "back\r", "\x1b[A\x1b[A\r", // up twice: tap ltr_00 again
         "help\r"},
        {"XDG_STATE_HOME=" + state.path().string(), "TERM=xterm"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n2 open main_menu\n2 screen main_menu\n"
                       "3 open ltr_00\n3 screen ltr_00\n");
    EXPECT_NE(run.err.find("  hold NAME [SECONDS] "), std::string::npos) << run.err;
    const std::string history = state.read("screens/play_history");
    for (const char* line : {"tap\\040ltr_00\n", "back\n", "help\n"})
        EXPECT_NE(history.find(line), std::string::npos) << line << " in " << history;
    // Completion left a space after ltr_00; the history keeps the line without it.
    EXPECT_EQ(history.find("\\040\n"), std::string::npos) << history;
}

TEST(PlayInteractive, AHistoryThatIsAFifoIsSaidAndTheSessionRunsWithoutIt) {
    const ScratchDir state;
    std::filesystem::create_directories(state.path() / "screens");
    const std::string fifo = (state.path() / "screens" / "play_history").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ProcessResult run = screens_test::type_into_screens(
        {"play"}, {"tap ltr_00\r"}, {"XDG_STATE_HOME=" + state.path().string(), "TERM=xterm"}, std::chrono::seconds(60));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n");
    const std::string message = "screens play: the history '" + fifo + "': not a regular file; the lines of this session are not kept";
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(message), run.err.rfind(message)) << "said more than once";
}

TEST(PlayInteractive, CtrlCDuringAHoldLetsGoOfTheControl) {
    // The control carries many hold loaders, so that each frame of the hold takes long enough
    // for Ctrl-C to come while it runs; a hold of 0.0155 s at 1e-9 s a frame is 15.5 million frames.
    const ScratchDir dir;
    std::string loaders;
    for (int i = 0; i < 2000; ++i)
        loaders += std::string(i == 0 ? "" : ",") + R"({"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]})";
    const std::string content =
        dir.write("holds.json", R"({"screens": {"main_menu": [{"name": "h", "components": [)" + loaders + "]}], \"ltr_01\": []}}");
    const ProcessResult run = screens_test::type_into_screens(
        {"play", "--content", content}, {"dt 1e-9\r", "hold h 0.0155\r", "\x03", "dt 1/60\r", "frames 40\r", "controls\r"},
        {"XDG_STATE_HOME=" + dir.path().string(), "TERM=xterm"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("screens play: interrupted at frame "), std::string::npos) << run.err;
    // The release came with the next frame: the 40 frames after it open nothing.
    const std::vector<std::string> trace = lines_of(run.out);
    ASSERT_EQ(trace.size(), 2U) << run.out;
    EXPECT_EQ(trace[0], "0 screen main_menu");
    EXPECT_TRUE(trace[1].ends_with(" controls h")) << trace[1];
}

TEST(PlayInteractive, CtrlCStopsTheFramesThatRunAndAtThePromptDropsTheLine) {
    const ScratchDir state;
    const ProcessResult run = screens_test::type_into_screens(
        {"play"}, {"tap ltr_00\r", "frames 18446744073709551615\r", "\x03", "back", "\x03", "back\r"},
        {"XDG_STATE_HOME=" + state.path().string(), "TERM=xterm"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("screens play: interrupted at frame "), std::string::npos) << run.err;
    // One back of the two typed ran: the first was dropped at the prompt.
    const std::vector<std::string> trace = lines_of(run.out);
    ASSERT_EQ(trace.size(), 5U) << run.out;
    EXPECT_EQ(trace[3].substr(trace[3].find(' ')), " open main_menu");
}

} // namespace
