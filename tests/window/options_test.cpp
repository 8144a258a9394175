// The command line of screens-app: what it accepts and how it says what is wrong.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "tests/support/exit_status.hpp"
#include "app/window/options.hpp"

namespace app::window {
namespace {

// The tests give parse_options command lines as lists of arguments, without the program's name,
// and check which part of the result is filled: the options for a run, the output to print instead
// of one, or the error. This wrapper owns the list for the length of the call, so a test can pass
// it in braces. The arguments are views, so their text has to outlive the call, as the literals
// here do.
ParsedOptions parse(std::vector<std::string_view> args) { return parse_options(args); }

TEST(WindowOptions, EveryOptionInBothSpellings) {
    const ParsedOptions spaced =
        parse({"--content", "c.json", "--start", "ltr_01", "--trace", "--layout", "--scale", "1.5", "--max-errors", "7"});
    // The same settings in another order, with each value after an equals sign. Both lines must
    // give equal options, so neither the order nor the spelling may matter.
    const ParsedOptions joined =
        parse({"--layout", "--trace", "--scale=1.5", "--start=ltr_01", "--content=c.json", "--max-errors=7"});
    for (const ParsedOptions* parsed : {&spaced, &joined}) {
        ASSERT_TRUE(parsed->options) << parsed->error;
        EXPECT_EQ(parsed->options->content_file, "c.json");
        EXPECT_EQ(parsed->options->start, "ltr_01");
        EXPECT_TRUE(parsed->options->trace);
        EXPECT_TRUE(parsed->options->layout);
        EXPECT_EQ(parsed->options->scale, 1.5F);
        EXPECT_EQ(parsed->options->max_errors, 7U);
    }
    const ParsedOptions none = parse({});
    ASSERT_TRUE(none.options);
    EXPECT_TRUE(none.options->content_file.empty());
    EXPECT_TRUE(none.options->start.empty());
    EXPECT_FALSE(none.options->trace);
    // Scale and the error limit are unset when not given, which differs from every value. For the
    // limit this matters, as 0 is a value of its own and means no limit.
    EXPECT_FALSE(none.options->scale);
    EXPECT_FALSE(none.options->max_errors);
}

TEST(WindowOptions, HelpAndVersionArePrintedInsteadOfARun) {
    const ParsedOptions version = parse({"--version"});
    EXPECT_FALSE(version.options);
    EXPECT_EQ(version.output, "screens-app " + std::string(app::version) + "\n");
    for (std::string_view help : {"--help", "-h"}) {
        // Help wins although another option stands before it, and it counts as output, not as an
        // error.
        const ParsedOptions parsed = parse({"--trace", help});
        EXPECT_FALSE(parsed.options);
        EXPECT_TRUE(parsed.error.empty());
        for (const char* option :
             {"--content FILE", "--start NAME", "--scale F", "--trace", "--layout", "--max-errors N", "--version"})
            EXPECT_NE(parsed.output.find(option), std::string::npos) << option << " is not in\n" << parsed.output;
    }
}

TEST(WindowOptions, VersionHasItsShortFormAndHelpGivesTheExitStatuses) {
    EXPECT_EQ(parse({"-V"}).output, "screens-app " + std::string(app::version) + "\n");
    const std::string help = parse({"--help"}).output;
    for (const Outcome outcome : outcomes) EXPECT_TRUE(screens_test::help_gives(help, outcome)) << help;
    // The help must leave out a status that the window cannot end with, so listing every known
    // status would fail here.
    EXPECT_FALSE(screens_test::help_gives(help, Outcome::ExpectFailed)) << "no script runs in the window";
}

TEST(WindowOptions, BadCommandLineSaysWhatIsWrong) {
    struct Row {
        std::vector<std::string_view> args;
        std::string says;
    };
    // Each text needs to be only a part of the error. An empty value after an equals sign is an
    // error and does not take the next argument, so "--start=" followed by main_menu fails. With
    // two faults the first from the left is told, as in the row of --fullscreen and --content. A
    // control byte is shown escaped. The value nan needs care because it compares false with both
    // bounds, and "1,5" must fail as a whole and not be read as 1.
    const std::vector<Row> rows = {
        {{"--content"}, "--content needs a value"},
        {{"--start"}, "--start needs a value"},
        {{"--start="}, "--start needs a value"},
        {{"--start=", "main_menu"}, "--start needs a value"},
        {{"--content=", "c.json", "--trace"}, "--content needs a value"},
        {{"--scale=", "2"}, "--scale needs a value"},
        {{"--start", ""}, "--start needs a value that is not empty"},
        {{"--content", "a.json", "--content", "b.json"}, "--content is given more than once"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--fullscreen", "--content"}, "unknown option '--fullscreen'"},
        {{"content.json"}, "unexpected argument 'content.json'"},
        {{"--\x01"}, "unknown option '--\\x01'"},
        {{"--scale", "0.25"}, "--scale must be a number from 0.5 to 4"},
        {{"--scale", "nan"}, "--scale must be a number from 0.5 to 4"},
        {{"--scale", "big"}, "--scale"},
        {{"--scale", "big"}, "--scale must be a number from 0.5 to 4, the size of text and buttons against the usual (1), not 'big'"},
        {{"--scale=1,5"}, "--scale must be a number from 0.5 to 4, the size of text and buttons against the usual (1), not '1,5'"},
        {{"--scale", "5"}, "--scale must be a number from 0.5 to 4, the size of text and buttons against the usual (1), not '5'"},
        {{"--max-errors", "many"}, "bad value 'many' for --max-errors; it is a whole number of errors, 0 for no limit"},
        {{"--max-errors="}, "--max-errors needs a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        const ParsedOptions parsed = parse(row.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_NE(parsed.error.find(row.says), std::string::npos) << parsed.error;
        // The error stays on one line whatever the arguments hold.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace app::window
