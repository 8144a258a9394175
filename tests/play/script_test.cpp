// The script parser: seconds rounded once to float32, hold frame counts, and every bad line.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "app/play/script.hpp"

namespace {

using app::play::CommandKind;
using app::play::covering_frames;
using app::play::parse_script;
using app::play::parse_seconds;

// Every row is compared exactly, with no tolerance, so an answer one float32 step away fails. The
// expected values are quotients of small whole numbers in float32, which are rounded once
// themselves: "0.5/3" has to give the same float as 1/6, and "1.5/0.25" exactly 6.
TEST(Seconds, DecimalsAndFractionsRoundOnceToFloat32) {
    struct Row {
        const char* text;
        float expected;
    };
    // The two rows near 7e-46 stand on either side of half the smallest float32 above zero. That
    // value is 2^-149, about 1.4e-45, and its half is about 7.006e-46: 7e-46 lies just below and
    // becomes zero, 8e-46 lies above and becomes denorm_min().
    const Row rows[] = {
        {"0.125", 0.125F},
        {"1/120", 1.0F / 120.0F},
        {"1/60", 1.0F / 60.0F},
        {"1/30", 1.0F / 30.0F},
        {"0.1", 0.1F},
        {"0.5/3", 1.0F / 6.0F},
        {"1.5/0.25", 6.0F},
        {"1/3e2", 1.0F / 300.0F},
        {"0", 0.0F},
        {"-0", 0.0F},
        {"0/5", 0.0F},
        {".5", 0.5F},
        // Too small for a float32 (or a double): it rounds to zero.
        {"1e-50", 0.0F},
        {"7e-46", 0.0F},
        {"8e-46", std::numeric_limits<float>::denorm_min()},
        {"0.000000000000000000000000000000000000000000000000000000000001", 0.0F},
        {"1e-99999", 0.0F},
        {"1e-400/1", 0.0F},
        {"1/1e50", 0.0F},
        {"1/1e400", 0.0F},
        {"0/1e999", 0.0F},
        // 1 + 2^-24 + 2^-60: just above the midpoint between 1 and the float after it. Through
        // double it lands on the midpoint and ties down to 1; rounded once it goes up.
        {"1.000000059604644776257986737988403547205962240695953369140625", std::nextafter(1.0F, 2.0F)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const app::play::Seconds seconds = parse_seconds(row.text);
        // An assertion rather than an expectation, since the next lines dereference the value. A
        // refused row ends the whole test here, and the rows after it do not run.
        ASSERT_TRUE(seconds.value.has_value()) << seconds.error;
        EXPECT_EQ(*seconds.value, row.expected);
        // The sign needs its own check because -0.0F == 0.0F holds: the comparison above would
        // accept a negative zero for "-0".
        EXPECT_FALSE(std::signbit(*seconds.value));
    }
}

TEST(Seconds, WholeNumberFractionsEqualFloat32Division) {
    // float32 division of two exact operands is the float nearest the true quotient.
    for (int a = 0; a <= 64; ++a) {
        // The divisor starts at 1 because a division by zero is refused, as the table of bad
        // seconds below shows. Both operands stay far below 2^24, so their conversion to float32
        // is exact and the division is the only rounding.
        for (int b = 1; b <= 500; ++b) {
            const std::string text = std::to_string(a) + "/" + std::to_string(b);
            const app::play::Seconds seconds = parse_seconds(text);
            // Both checks in this loop are assertions, so the first bad pair out of 65 * 500 =
            // 32500 ends the test instead of filling the log. The text is streamed into the
            // message in place of a trace.
            ASSERT_TRUE(seconds.value.has_value()) << text;
            ASSERT_EQ(*seconds.value, static_cast<float>(a) / static_cast<float>(b)) << text;
        }
    }
}

TEST(Seconds, BadSecondsAreRefusedWithTheReason) {
    struct Row {
        const char* text;
        const char* fault;
    };
    // Some rows have several faults and fix which one is named. "-inf" is not finite rather than
    // negative, and "-1/1e400" is negative although its divisor is too large as well. "0/1e-400"
    // must not be taken for 0/0: the divisor is merely too small for a double.
    const Row rows[] = {
        {"", "is not a number of seconds"},
        {"abc", "is not a number of seconds"},
        {"+1", "is not a number of seconds"},
        {"0x10", "is not a number of seconds"},
        {"1/", "is not a number of seconds"},
        {"/2", "is not a number of seconds"},
        {"1/2/3", "is not a number of seconds"},
        {"1s", "is not a number of seconds"},
        {"-1", "is negative"},
        {"-0.5", "is negative"},
        {"-1/120", "is negative"},
        {"-1e-50", "is negative"},
        {"-1e-400/1", "is negative"},
        {"1/-120", "is negative"},
        {"nan", "is not finite"},
        {"inf", "is not finite"},
        {"-inf", "is not finite"},
        {"1/0", "is not finite"},
        {"0/0", "is not finite"},
        {"inf/2", "is not finite"},
        {"1e39", "is out of the range of a float32"},
        {"1e300/1e-300", "is out of the range of a float32"},
        // A part that no double holds: its value cannot be divided, and is no division by zero.
        {"0/1e-400", "has a part out of range: '1e-400' is too small to divide by"},
        {"1e-400/1e-400", "has a part out of range: '1e-400' is too small to divide by"},
        {"1e400/1e400", "has a part out of range: '1e400' is too large for a number"},
        {"-1/1e400", "is negative"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const app::play::Seconds seconds = parse_seconds(row.text);
        EXPECT_FALSE(seconds.value.has_value());
        // The quoted input and the fault are sought as one piece, for example "'-1' is negative",
        // anywhere in the message. Words around that piece can change without breaking the test.
        EXPECT_NE(seconds.error.find("'" + std::string(row.text) + "' " + row.fault), std::string::npos)
            << seconds.error;
    }
}

TEST(CoveringFrames, CountsTheFloat32SumOfTheLoader) {
    struct Row {
        const char* frame_time;
        const char* seconds;
        std::uint64_t frames;
    };
    // The count is the number of additions until the float32 sum reaches the seconds, and it is at
    // least 1 even for 0 s. With frames of 0.125 s, 0.5 s takes exactly 4, while 0.126 s takes 2
    // because one frame falls just short.
    const Row rows[] = {
        {"1/120", "0.5", 61}, // the sum after 60 steps is 0.49999985
        {"1/60", "0.5", 30},  {"1/30", "0.5", 15}, {"0.125", "0.5", 4}, {"0.5", "0.5", 1},
        {"2", "0.5", 1},      {"1/60", "0", 1},    {"0", "0", 1},       {"0.125", "0.126", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.seconds) + " s at " + row.frame_time);
        // The seconds come first and the frame time second, the reverse of the order in a row.
        // Both texts have to parse, as the values are dereferenced directly.
        const auto frames =
            covering_frames(*parse_seconds(row.seconds).value, *parse_seconds(row.frame_time).value);
        // The result is an optional compared with a plain number, so a missing count is unequal to
        // every expected value and fails the row.
        EXPECT_EQ(frames, row.frames);
    }
}

// From 2^19 on, neighbouring float32 values are 0.0625 apart. Adding 1/60, about 0.0167, is less
// than half of that and rounds back to the same sum, so 3.2e7 s is never reached. A frame time of
// zero never moves the sum at all, and no finite sum reaches infinity.
TEST(CoveringFrames, NoCountWhenTheSumNeverGetsThere) {
    EXPECT_EQ(covering_frames(0.5F, 0.0F), std::nullopt);
    // A float32 sum of 1/60 s frames stops growing at 2^19 s, about six days.
    EXPECT_EQ(covering_frames(3.2e7F, 1.0F / 60.0F), std::nullopt);
    EXPECT_EQ(covering_frames(std::numeric_limits<float>::infinity(), 1.0F), std::nullopt);
}

TEST(Script, HoldCountsAtTheFrameTimeOfItsLine) {
    const app::play::Script script =
        parse_script("hold a 0.5\ndt 1/120\nhold b 0.5\ndt 0.125\nhold c 0.5\n", 1.0F / 30.0F);
    ASSERT_TRUE(script.errors.empty());
    // The dt lines are commands too, so the holds sit at indices 0, 2 and 4. The first hold
    // precedes any dt and is counted with the frame time passed in, 1/30, which gives 15.
    ASSERT_EQ(script.commands.size(), 5U);
    EXPECT_EQ(script.commands[0].frames, 15U);
    EXPECT_EQ(script.commands[2].frames, 61U);
    EXPECT_EQ(script.commands[4].frames, 4U);
    EXPECT_EQ(script.commands[4].name, "c");
    EXPECT_EQ(script.commands[4].line, 5U);
}

TEST(Script, HoldWithoutSecondsLastsAsLongAsAHoldTakesToFire) {
    // Three rates are tried because the frame count depends on the frame time, while the default
    // length in seconds must not.
    for (const float frame_time : {1.0F / 60.0F, 1.0F / 120.0F, 0.125F}) {
        SCOPED_TRACE(frame_time);
        const app::play::Script script = parse_script("hold a\nhold a 0.5\n", frame_time);
        ASSERT_TRUE(script.errors.empty());
        ASSERT_EQ(script.commands.size(), 2U);
        EXPECT_EQ(script.commands[0].seconds, script.commands[1].seconds);
        EXPECT_EQ(script.commands[0].frames, script.commands[1].frames);
        EXPECT_EQ(script.commands[0].frames, app::play::covering_frames(0.5F, frame_time));
    }
}

TEST(Script, CommentsBlankLinesAndLineEndsAreSkipped) {
    const app::play::Script script = parse_script(
        "# a script\r\n\n   \t\ntap ltr_00   # the first level\r\n  frames 2\nback\ncontrols\n#end");
    // The message operand is evaluated only when the assertion fails, so errors[0] is read only if
    // there is an error.
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].message;
    ASSERT_EQ(script.commands.size(), 4U);
    EXPECT_EQ(script.commands[0].kind, CommandKind::Tap);
    EXPECT_EQ(script.commands[0].name, "ltr_00");
    EXPECT_EQ(script.commands[0].line, 4U);
    EXPECT_EQ(script.commands[1].frames, 2U);
    EXPECT_EQ(script.commands[1].line, 5U);
    EXPECT_EQ(script.commands[3].kind, CommandKind::Controls);
}

TEST(Script, FramesCountsUpToTheLargestWholeNumber) {
    // This is 2^64 - 1, the largest std::uint64_t. The number one higher, below, must be refused
    // instead of wrapping round to 0.
    const app::play::Script fits = parse_script("frames 18446744073709551615");
    ASSERT_TRUE(fits.errors.empty());
    EXPECT_EQ(fits.commands[0].frames, std::numeric_limits<std::uint64_t>::max());
    const app::play::Script overflows = parse_script("frames 18446744073709551616");
    ASSERT_EQ(overflows.errors.size(), 1U);
    EXPECT_NE(overflows.errors[0].message.find("more frames than can be counted"), std::string::npos);
}

TEST(Script, EveryBadLineIsReportedWithItsNumber) {
    const app::play::Script script = parse_script("frames 1\n"
                                                  "jump ltr_00\n"
                                                  "tap\n"
                                                  "tap a b\n"
                                                  "back now\n"
                                                  "frames -1\n"
                                                  "frames 1.5\n"
                                                  "dt 1/0\n"
                                                  "dt 0\n"
                                                  "hold ltr_01 0.5\n"
                                                  "hold ltr_01 0.5 1\n"
                                                  "expect\n"
                                                  "tap l\xC3\xA4nge\n"
                                                  "# \xC3\xA4 in a comment is fine\n"
                                                  "frames 2\n");
    const std::vector<app::play::ScriptError> expected = {
        {2, "unknown command 'jump'; the commands are dt, frames, press, release, tap, hold, reset, back, "
            "controls, expect"},
        {3, "tap: missing NAME (usage: tap NAME)"},
        {4, "tap: too many arguments (usage: tap NAME)"},
        {5, "back: too many arguments (usage: back)"},
        {6, "frames: '-1' is not a whole number of frames"},
        {7, "frames: '1.5' is not a whole number of frames"},
        {8, "dt: '1/0' is not finite; seconds must be finite and not negative"},
        {10, "hold: no number of frames of 0 s adds up to 0.5 s in float32"},
        {11, "hold: too many arguments (usage: hold NAME [SECONDS])"},
        {12, "expect: missing NAME (usage: expect NAME)"},
        {13, "byte 0xC3 in column 6 is not printable ASCII; commands and names are ASCII"},
    };
    // The whole list is compared, so order, line numbers and exact wording all matter, and an
    // extra error fails as well.
    EXPECT_EQ(script.errors, expected);
    ASSERT_EQ(script.commands.size(), 3U); // frames 1, dt 0, frames 2
    EXPECT_EQ(script.commands[2].line, 15U);
}

/// The text repeated `count` times.
std::string times(std::size_t count, std::string_view text) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) all += text;
    return all;
}

TEST(ScriptCheck, KeepsTheFirstErrorsUpToTheLimitAndSaysWhenThereWereMore) {
    const std::string script = "frames 1\n" + times(5, "fly\n") + "frames 2\n";
    struct Row {
        std::size_t max_errors;
        std::size_t kept;
        bool stopped;
    };
    // A limit of 0 means no limit. A limit equal to the number of errors, 5 here, does not count
    // as stopped; only a further error beyond the limit does.
    for (const Row& row : {Row{0, 5, false}, Row{5, 5, false}, Row{3, 3, true}, Row{1, 1, true}}) {
        SCOPED_TRACE(row.max_errors);
        const app::play::ScriptErrors checked = app::play::check_script(script, 1.0F / 60.0F, row.max_errors);
        ASSERT_EQ(checked.errors.size(), row.kept);
        EXPECT_EQ(checked.stopped, row.stopped);
        // The bad lines are 2 to 6, after the opening frames command, so the error at index i
        // belongs to line i + 2. This shows that the errors kept are the earliest ones.
        for (std::size_t i = 0; i < row.kept; ++i) EXPECT_EQ(checked.errors[i].line, i + 2);
    }
    // The check finds what parse_script finds, line by line.
    const app::play::Script parsed = parse_script(script);
    EXPECT_EQ(app::play::check_script(script, app::play::default_frame_time, 0).errors, parsed.errors);
}

TEST(ScriptCheck, AFrameTakesAtMostSoManyInputs) {
    const std::size_t limit = app::play::max_inputs_per_frame;
    // The number is written out in the text while the rows use the constant, so a change to
    // max_inputs_per_frame needs a change here too.
    const std::string too_many = "more than 4096 taps, presses, releases and resets wait for one frame; run frames "
                                 "between them";
    struct Row {
        const char* what;
        std::string script;
        std::vector<std::size_t> lines; ///< where the error is said
    };
    const std::vector<Row> rows = {
        {"as many as a frame takes", times(limit, "tap a\n") + "frames 1\n", {}},
        {"one more, said once", times(limit + 1, "tap a\n") + times(9, "press b\n"), {limit + 1}},
        {"frames 0 runs no frame", times(limit, "tap a\n") + "frames 0\nreset a\n", {limit + 2}},
        {"a frame between them", times(limit, "release a\n") + "frames 1\n" + times(limit, "tap a\n"), {}},
        {"a hold presses before its frames", times(limit, "press a\n") + "hold b 0.5\n", {limit + 1}},
        {"a hold's frames take them", "hold b 0.5\n" + times(limit - 1, "press a\n"), {}},
        {"said again for another frame",
         times(limit + 1, "tap a\n") + "frames 1\n" + times(limit + 1, "tap a\n"), {limit + 1, 2 * limit + 3}},
        {"the back key released again is released once", times(3 * limit, "back\n"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The error limit is 0, none, so that an overflow reported once too often would show up in
        // the comparison.
        const app::play::ScriptErrors checked = app::play::check_script(row.script, 1.0F / 60.0F, 0);
        std::vector<app::play::ScriptError> expected;
        for (const std::size_t line : row.lines) expected.push_back({line, too_many});
        EXPECT_EQ(checked.errors, expected);
    }
}

} // namespace
