// Kept objects and objects destroyed as their screen is built: what `screens check` and
// `screens graph` say of them, against what `screens play` does with the same content.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli.hpp"

namespace {

// Each case feeds one fixture to three commands and holds them to the same story: `check` must
// warn of the fault, `graph` must draw the edges that really happen and leave out those that do
// not, and `play` must show the behaviour itself. The loop at the end does all the comparing, so a
// new fault needs only a fixture and an entry in the table. The trace from `play` is the evidence
// that the other two are right.
const std::string kept_fixtures = KEPT_FIXTURES "/";

// The lists are not matched alike. `warnings` must account for every finding, in order, while
// `drawn`, `not_drawn` and `played` are pieces of text searched for anywhere in the output.
struct Case {
    const char* fault;
    const char* fixture;
    // Split at the first ": ", so the path itself must not contain one.
    std::vector<std::string> warnings; ///< "PATH: part of the message", in order
    std::vector<std::string> drawn;    ///< lines of the graph
    // Often cut short before the label, so that the edge is caught whatever attributes it has.
    std::vector<std::string> not_drawn;
    std::string script;                ///< for screens play
    std::vector<std::string> played;   ///< lines of its trace, or its error
};

// The cases that check and graph got wrong by reading each screen alone, each through the
// command line: check, graph and play on one fixture.
TEST(ScreenStates, CheckAndGraphSayWhatPlayDoes) {
    // The frame numbers in `played` follow from the script. In the clash case, `tap ltr_00`
    // reaches the kept control and opens ltr_02 at frame 3; after `back`, `tap screen:ltr_00`
    // reaches the screen's own control and opens ltr_00 at frame 5. In the first case the second
    // `back` opens ltr_00 again at frame 3, where the screen's own handler would have led to
    // main_menu. The raw string keeps `\n` as two characters, which is how DOT writes a line break
    // in a label.
    const std::vector<Case> cases = {
        {"a kept back handler beats the screen's own on every later screen",
         "back.json",
         {"screens.love: it goes round 'ltr_00' -> 'ltr_00'",
          "screens.love[0].components[0]: the back handler at screens.love[1].children[0].components[0] steps first",
          // The keeper is tapped: its loader times a hold that does nothing.
          "screens.love[1].components[0]: holding this control does nothing",
          "screens.ltr_00: it goes round 'ltr_00' -> 'ltr_00'",
          "screens.ltr_00[0].components[0]: the back handler at screens.love[1].children[0].components[0] steps first",
          "screens.ltr_02: it goes round", "screens.ltr_02[0].components[0]: steps first"},
         {"  \"love\" -> \"ltr_00\" [style=dashed, color=gray40, constraint=false, label=\"kept keeper\"];\n",
          "  \"love\" -> \"kept screens.love[1]\" [style=dotted, color=darkgreen, label=\"keeps\"];\n",
          "  \"kept screens.love[1]\" -> \"ltr_02\" [label=\"keeper\"];\n",
          R"x(  "kept screens.love[1]" [color=darkgreen, fontcolor=darkgreen, style="rounded,bold", label="keeper\nkept from love"];)x"},
         {"\"love\" -> \"main_menu\"", "\"ltr_00\" -> \"main_menu\""},
         "tap love\nframes 1\nback\nframes 1\nexpect ltr_00\nback\nframes 1\nexpect ltr_00\n",
         {"1 screen love", "2 open ltr_00", "2 screen ltr_00", "3 open ltr_00"}},
        {"a kept Exit quits where the screen's handler would return",
         "exit.json",
         {"screens.love[0].components[0]: the Exit at screens.love[1].children[0].components[0] quits",
          "screens.love_nato[0].components[0]: the Exit at screens.love[1].children[0].components[0] quits"},
         {"  \"love\" -> \"quit\" [style=dashed, color=gray40, constraint=false, label=\"kept keeper\"];\n",
          "  \"love_nato\" -> \"quit\" [style=dashed, color=gray40, constraint=false, label=\"kept keeper\"];\n"},
         {"\"love\" -> \"main_menu\"", "\"love_nato\" -> \"love\""},
         "tap love\nframes 1\nback\nframes 1\n",
         {"1 screen love", "2 quit", "2 log info Quit"}},
        {"a second single-instance loader destroys its object, child and all",
         "destroyed.json",
         {"screens.info: no tap, hold or back key leads here", "screens.ltr_01: no tap, hold or back key leads here",
          "screens.main_menu[1].components[0]: holding this control does nothing",
          "screens.main_menu[2]: this object is destroyed, with everything under it, as soon as its screen is built: its "
          "component at screens.main_menu[2].components[1] is a second instance of a single-instance class, and the one "
          "registered is at screens.main_menu[1].components[0]",
          "screens.main_menu[2].components[0]: holding this control does nothing",
          "screens.main_menu[2].components[1]: nothing calls Load_ltr_02"},
         {"  \"main_menu\" -> \"ltr_02\" [label=\"L2_a\"];\n"},
         {"\"main_menu\" -> \"ltr_01\"", "\"main_menu\" -> \"info\""},
         "tap L2_b\n",
         {":1: 'L2_b' is no control of screen main_menu"}},
        {"a kept control hides the control of the same name on a later screen",
         "clash.json",
         {"screens.love[1].components[0]: holding this control does nothing",
          "screens.main_menu[2]: on 'main_menu' the kept object at screens.love[1] has this control's name 'ltr_00' and "
          "comes first: a tap or hold by that name reaches the kept one; in a play script, 'screen:ltr_00' reaches this one"},
         {"  \"kept screens.love[1]\" -> \"ltr_02\" [label=\"ltr_00\"];\n", "  \"main_menu\" -> \"ltr_00\";\n"},
         {},
         "tap love\nframes 1\nback\nframes 1\ntap ltr_00\nframes 1\nback\nframes 1\ntap screen:ltr_00\nframes 1\n",
         {"2 screen main_menu", "3 open ltr_02", "4 screen main_menu", "5 open ltr_00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string file = kept_fixtures + c.fixture;
        const screens_test::CliResult check = screens_test::run_cli({"check", file});
        std::vector<std::string> lines;
        // Each pass appends an empty string and reads a line into it. The read that fails at the
        // end has appended one too many: two lines of output leave three strings.
        for (std::istringstream in(check.out); std::getline(in, lines.emplace_back());) {}
        // Drops the empty string left by the failed read, so the last entry is the summary.
        lines.pop_back();
        // One more than the warnings, for the summary line. An unexpected extra warning fails
        // here, and the ASSERT keeps the loop below from indexing past the end.
        ASSERT_EQ(lines.size(), c.warnings.size() + 1) << check.out;
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            const std::string& expected = c.warnings[i];
            const std::size_t colon = expected.find(": ");
            // Position 0 means the line starts with this text. For "screens.ltr_02: it goes round"
            // that is the file, then "screens.ltr_02: warning: ", so an error at the same path
            // would not pass.
            EXPECT_EQ(lines[i].find(file + ": " + expected.substr(0, colon) + ": warning: "), 0U) << lines[i];
            // Skips the colon and the space; the rest may stand anywhere in the line, so long
            // messages need not be quoted whole.
            EXPECT_NE(lines[i].find(expected.substr(colon + 2)), std::string::npos) << lines[i];
        }
        const screens_test::CliResult graph = screens_test::run_cli({"graph", file});
        // Warnings do not stop a graph, so every fixture here must give one.
        EXPECT_EQ(graph.status, 0) << graph.err;
        for (const std::string& line : c.drawn) EXPECT_NE(graph.out.find(line), std::string::npos) << line << graph.out;
        for (const std::string& line : c.not_drawn) EXPECT_EQ(graph.out.find(line), std::string::npos) << line << graph.out;
        // The "-" makes `play` read its script from standard input, which is `c.script`.
        const screens_test::CliResult play = screens_test::run_cli({"play", "--content", file, "-"}, c.script);
        for (const std::string& line : c.played) {
            // Both streams are searched, because the destroyed object shows up as an error:
            // tapping 'L2_b' fails, as that control no longer exists.
            EXPECT_NE((play.out + play.err).find(line), std::string::npos) << line << "\n" << play.out << play.err;
        }
    }
}

} // namespace
