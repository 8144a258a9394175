// The whole-content warnings, one small content a kind, and the navigation graph in DOT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/reader.hpp"

namespace {

// Builds small contents as JSON text, runs the checker or the DOT writer over them and compares
// the results with expected text. The helpers each return one object of a screen; a test joins
// them into screens, and read() wraps these into a document and parses it. Warnings are matched in
// order by exact path and by part of the message, while graphs are searched for lines that must or
// must not be there. Object positions matter throughout, since the expected paths count objects
// and components from 0. The last test hands whole graphs to Graphviz, where it is installed.
const std::string exit_object = R"({"name": "exit", "components": [{"class": "Exit"}]})";
// An object that outlives its screen through 'dontDestroy' and opens love_nato on a tap. Cases
// place it on two screens at once to see how the later copy is treated.
const std::string kept_nato =
    R"({"name": "nato", "components": [{"class": "Loader_love_nato", "dontDestroy": true}], "activate": ["Loader_love_nato.Load_love_nato"]})";

// Only the class name varies: back_to("love") gives an object named "back" whose one component has
// the class Back_to_love. The object's name stays "back" whatever the target.
std::string back_to(const std::string& screen) {
    return R"({"name": "back", "components": [{"class": "Back_to_)" + screen + R"("}]})";
}

// The object is named after its target and calls its own loader through 'activate'. So tap("info")
// holds a Loader_info component and binds "Loader_info.Load_info"; without that binding the loader
// would draw a "nothing calls" warning.
std::string tap(const std::string& screen) {
    return R"({"name": ")" + screen + R"(", "components": [{"class": "Loader_)" + screen +
           R"("}], "activate": ["Loader_)" + screen + ".Load_" + screen + R"("]})";
}

// Differs from tap() in where the binding sits: in the component's 'onLongClick' instead of the
// object's 'activate'. That place alone makes the move a hold, and it also shifts the path at
// which a faulty binding is reported.
std::string hold(const std::string& screen) {
    return R"({"name": ")" + screen + R"(", "components": [{"class": "Loader_)" + screen +
           R"(", "onLongClick": ["Loader_)" + screen + ".Load_" + screen + R"("]}]})";
}

// The object with a label, which goes first among its keys.
std::string labelled(const std::string& object, const std::string& label) {
    // The new text brings its own opening brace, so substr(1) drops the one of the object. The
    // object must therefore start with "{" and have at least one key, or the comma is left
    // dangling. The label goes in unescaped: a quote or backslash in it would change the JSON.
    return R"({"label": ")" + label + R"(", )" + object.substr(1);
}

// Takes the inside of the "screens" object without its braces, such as "main_menu": [...], and
// parses it as a whole document. Errors of the reader fail the calling test here, before its
// warnings are looked at.
content::Content read(const std::string& screens) {
    content::ReadResult result = content::read_content(R"({"screens": {)" + screens + "}}");
    std::string errors;
    for (const content::Diagnostic& d : result.diagnostics) errors += d.place.str() + ": " + d.message + "\n";
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is only
    // recorded and the next line must cope with a missing content.
    EXPECT_TRUE(result.content.has_value()) << errors;
    // After a failed read the caller gets an empty content, which avoids dereferencing an empty
    // optional; the test is already marked as failed by then.
    return result.content ? std::move(*result.content) : content::Content{};
}

// One warning to find. The path must match in full, while the message need only contain the given
// part, so a case can pin the telling words and leave the rest of the wording free.
struct Expected {
    std::string path;
    std::string message; ///< a part of it
};

// One row of the table: a content and all the warnings it must give.
struct Case {
    // Shown in the trace of a failure to tell the rows apart; it takes no part in the comparison.
    const char* fault;
    std::string screens;
    // The complete list in the order the checker returns it. An empty list means that the content
    // must give no warning at all, as for the copy of a kept object.
    std::vector<Expected> warnings;
};

// In most rows exit_object comes first on main_menu, so the object under test has index 1. The
// path screens.main_menu[1].components[0] then means the first component of the second object. One
// fault can give several warnings: when ltr_00 and ltr_01 step back to each other, both screens
// are reported, and both messages write the round from ltr_00.
TEST(Checker, FindsEachKindOfWarningAtItsPath) {
    // Each row keeps the rest of its content in order, with a way to quit and a way back, so that
    // only the named fault and what follows from it is reported. Leaving the tap to info out of a
    // row, for example, would add a warning that nothing leads there.
    const std::vector<Case> cases = {
        {"a screen that nothing leads to", R"("main_menu": [)" + exit_object + R"(], "info": [)" + back_to("main_menu") + "]",
         {{"screens.info", "no tap, hold or back key leads here from the start screen 'main_menu'"}}},
        {"a screen without a back handler", R"("main_menu": [)" + exit_object + ", " + tap("info") + R"(], "info": [])",
         {{"screens.info", "the back key does nothing here: no component of this screen is a Back_to_ handler or Exit"}}},
        {"back keys that go round",
         R"("main_menu": [)" + exit_object + ", " + tap("ltr_00") + R"(], "ltr_00": [)" + back_to("ltr_01") +
             R"(], "ltr_01": [)" + back_to("ltr_00") + "]",
         {{"screens.ltr_00", "never reaches a screen that quits: it goes round 'ltr_00' -> 'ltr_01' -> 'ltr_00'"},
          {"screens.ltr_01", "never reaches a screen that quits: it goes round 'ltr_00' -> 'ltr_01' -> 'ltr_00'"}}},
        {"back keys that end where back does nothing",
         R"("main_menu": [)" + exit_object + ", " + tap("ltr_00") + R"(], "ltr_00": [)" + back_to("ltr_01") +
             R"(], "ltr_01": [])",
         {{"screens.ltr_00", "it ends on 'ltr_01', where the back key does nothing"},
          {"screens.ltr_01", "the back key does nothing here"}}},
        {"a loader whose screen the content lacks", R"("main_menu": [)" + exit_object + ", " + tap("info") + "]",
         {{"screens.main_menu[1].components[0].class", "'Loader_info' opens 'info', which this content does not have"}}},
        {"a back handler whose screen the content lacks",
         R"("main_menu": [)" + exit_object + ", " + tap("info") + R"(], "info": [)" + back_to("love") + "]",
         {{"screens.info", "the back handler at screens.info[0].components[0] asks for 'love'"},
          {"screens.info[0].components[0].class", "'Back_to_love' returns to 'love', which this content does not have"}}},
        {"a tap loader that nothing calls",
         R"("main_menu": [)" + exit_object + R"(, {"name": "a", "components": [{"class": "Loader_ltr_00"}]}, )" +
             tap("ltr_00") + R"(], "ltr_00": [)" + back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0]",
           "nothing calls Load_ltr_00 of this 'Loader_ltr_00'; bind \"Loader_ltr_00.Load_ltr_00\" in the object's 'activate'"}}},
        {"a hold loader that nothing calls",
         R"("main_menu": [)" + exit_object + R"(, {"name": "a", "components": [{"class": "Loader_ltr_01"}]}, )" +
             hold("ltr_01") + R"(], "ltr_01": [)" + back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0]", "in its 'onLongClick'"}}},
        // A hold loader bound through 'activate' alone opens on a tap; its hold is timed for nothing.
        {"a hold loader that only a tap calls", R"("main_menu": [)" + exit_object + ", " + tap("ltr_01") + R"(], "ltr_01": [)" + back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0]",
           "holding this control does nothing: this 'Loader_ltr_01' times the hold, but it has no 'onLongClick' to "
           "call (a tap calls its Load_ltr_01, through the object's 'activate'); bind \"Loader_ltr_01.Load_ltr_01\" in "
           "its 'onLongClick' for a hold to open 'ltr_01'"}}},
        {"a hold loader whose onLongClick is empty",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "h", "components": [{"class": "Loader_ltr_01", "onLongClick": []}], "activate": ["Loader_ltr_01.Load_ltr_01"]}], "ltr_01": [)" +
             back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0].onLongClick", "but its 'onLongClick' is empty (a tap calls"}}},
        // Where another hold loader of the object does something, the hold does it.
        {"a hold loader beside one whose hold opens a screen",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "h", "components": [{"class": "Loader_ltr_02", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}, {"class": "Loader_ltr_01"}]}], "ltr_01": [)" +
             back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0]", "nothing calls Load_ltr_02 of this 'Loader_ltr_02'"},
          {"screens.main_menu[1].components[0].class", "'Loader_ltr_02' opens 'ltr_02', which this content does not have"}}},
        {"a second loader of one class on one object",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "h", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}, {"class": "Loader_ltr_01"}]}], "ltr_01": [)" +
             back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[1]", "nothing can call Load_ltr_01 of this second 'Loader_ltr_01'"}}},
        {"a second screen request of one tap",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "t", "components": [{"class": "Loader_info"}, {"class": "Loader_love"}], "activate": ["Loader_info.Load_info", "Loader_love.Load_love"]}], "info": [)" +
             back_to("main_menu") + R"(], "love": [)" + back_to("main_menu") + "]",
         {{"screens.love", "no tap, hold or back key leads here"},
          {"screens.main_menu[1].activate[1]",
           "this request for 'love' never takes effect: the request at screens.main_menu[1].activate[0] is made first"}}},
        {"a back handler beside an Exit",
         R"("main_menu": [{"name": "exit", "components": [{"class": "Back_to_info"}, {"class": "Exit"}]}, )" + tap("info") +
             R"(], "info": [)" + back_to("main_menu") + "]",
         {{"screens.main_menu[0].components[0]",
           "this back handler never takes effect: the Exit at screens.main_menu[0].components[1] quits"}}},
        {"one link bound three times in one tap",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "fb", "components": [{"class": "Loader_devfb"}], "activate": ["Loader_devfb.Load_devfb", "Loader_devfb.Load_devfb", "Loader_devfb.Load_devfb"]}])",
         {{"screens.main_menu[1].activate[1]",
           "'Loader_devfb.Load_devfb' is bound here again, first at screens.main_menu[1].activate[0]: a tap calls it 3 times"}}},
        {"one screen bound twice in one hold",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "h", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01", "Loader_ltr_01.Load_ltr_01"]}]}], "ltr_01": [)" +
             back_to("main_menu") + "]",
         {{"screens.main_menu[1].components[0].onLongClick[1]", "is bound here again, first at screens.main_menu[1].components[0].onLongClick[0]: a hold calls it 2 times"},
          {"screens.main_menu[1].components[0].onLongClick[1]", "this request for 'ltr_01' never takes effect"}}},
        {"a copy of a kept object on a later screen goes quietly: the kept one does all it would",
         R"("main_menu": [)" + exit_object + ", " + kept_nato + R"(], "love_nato": [)" + back_to("main_menu") + ", " +
             kept_nato + "]",
         {}},
        {"another object with the kept object's single-instance class is destroyed",
         R"("main_menu": [)" + exit_object + ", " + kept_nato + R"(], "love_nato": [)" + back_to("main_menu") +
             R"(, {"name": "other", "components": [{"class": "Loader_love_nato"}, {"class": "Loader_info"}], "activate": ["Loader_love_nato.Load_love_nato"]}])",
         {{"screens.love_nato[1]", "the one registered is at screens.main_menu[1].components[0], on a kept object"},
          {"screens.love_nato[1].components[1]", "nothing calls Load_info"},
          {"screens.love_nato[1].components[1].class", "'Loader_info' opens 'info', which this content does not have"}}},
        {"two single-instance loaders of one class on one object: the second destroys it, the first with it",
         R"("main_menu": [)" + exit_object +
             R"(, {"name": "twice", "components": [{"class": "Loader_love_nato"}, {"class": "Loader_love_nato"}], "activate": ["Loader_love_nato.Load_love_nato"]}], "love_nato": [)" +
             back_to("main_menu") + "]",
         {{"screens.love_nato", "no tap, hold or back key leads here"},
          {"screens.main_menu[1]", "its component at screens.main_menu[1].components[1] is a second instance of a "
                                   "single-instance class, and the one registered is at screens.main_menu[1].components[0]"},
          {"screens.main_menu[1].components[1]", "nothing can call Load_love_nato of this second 'Loader_love_nato'"}}},
        {"a kept back handler serves the later screens that have none, and loses to Exit where there is one",
         R"("main_menu": [)" + exit_object + ", " + tap("ltr_00") +
             R"(, {"name": "keeper", "components": [{"class": "Loader_ltr_02", "dontDestroy": true}], "children": [)" +
             back_to("main_menu") + R"(]}], "ltr_00": [])",
         {{"screens.main_menu[2].components[0]", "nothing calls Load_ltr_02 of this 'Loader_ltr_02'"},
          {"screens.main_menu[2].components[0].class", "'Loader_ltr_02' opens 'ltr_02', which this content does not have"}}},
        {"a second back handler, deeper in the screen",
         R"("main_menu": [)" + exit_object + ", " + tap("info") + R"(], "info": [)" + back_to("main_menu") +
             R"(, {"name": "up", "children": [{"name": "down", "components": [{"class": "Back_to_info"}]}]}])",
         {{"screens.info[1].children[0].components[0]",
           "the back handler at screens.info[0].components[0] steps first"}}},
        {"a label with a character that turns the text around it",
         R"("main_menu": [)" + exit_object + ", " + labelled(tap("info"), "Leçons — Уроки, שלום, 你好") +
             R"(], "info": [)" + labelled(back_to("main_menu"), "abc\u202Etxt.exe") + "]",
         {{"screens.info[0].label", "the label holds U+202E, an invisible character that turns or hides the text"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<content::Diagnostic> found = content::check_content(read(c.screens));
        std::string listed;
        for (const content::Diagnostic& d : found) listed += d.place.str() + ": " + d.message + "\n";
        // Fatal, because the loop below indexes both lists with one counter. It also ends the
        // whole test, so later rows do not run after a wrong count; the joined list shows what was
        // found instead.
        ASSERT_EQ(found.size(), c.warnings.size()) << listed;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The checker's findings on a content that was read without errors must be warnings,
            // whatever the row.
            EXPECT_EQ(found[i].severity, content::Severity::Warning);
            // Compared position by position, so the right warnings in another order fail too.
            EXPECT_EQ(found[i].place.str(), c.warnings[i].path);
            EXPECT_NE(found[i].message.find(c.warnings[i].message), std::string::npos) << found[i].message;
        }
    }
}

// Compared as text, index 10 would sort before index 2, as '1' comes before '2'. More than ten
// faulty objects on one screen are needed to tell the two orders apart.
TEST(Checker, WarningsFollowTheContentOrderWithIndicesByNumber) {
    std::string objects = exit_object;
    // The objects a1 to a11 take the indices 1 to 11 after exit. Each has a Loader_info that
    // nothing calls, which gives one warning an object.
    for (int i = 1; i <= 11; ++i) {
        objects += R"(, {"name": "a)" + std::to_string(i) + R"(", "components": [{"class": "Loader_info"}]})";
    }
    // The bound tap at index 12 makes info reachable and gives no warning of its own, so that
    // exactly the 11 unbound loaders remain.
    const std::vector<content::Diagnostic> found =
        content::check_content(read(R"("main_menu": [)" + objects + R"(, )" + tap("info") + R"(], "info": [)" +
                                    back_to("main_menu") + "]"));
    ASSERT_EQ(found.size(), 11U);
    // Counting from 0, the first warning is for index 1, so the second must be for index 2. In
    // text order this place would go to one of the two-digit indices.
    EXPECT_EQ(found[1].place.str(), "screens.main_menu[2].components[0]");
    EXPECT_EQ(found[10].place.str(), "screens.main_menu[11].components[0]");
}

// Holds one content for the graph tests. GoogleTest makes a new fixture object for each TEST_F, so
// the content is read again each time and no test can see changes of another.
class Graph : public ::testing::Test {
protected:
    // Has one move of each kind leaving main_menu: a quit, a tap, a hold, a link out, a tap to the
    // missing screen info, and a control "go" whose name differs from its target love.
    const content::Content small = read(
        R"("main_menu": [)" + exit_object + ", " + tap("ltr_00") + ", " + hold("ltr_01") + ", " + tap("devemail") + ", " +
        tap("info") +
        R"(, {"name": "go", "components": [{"class": "Loader_love"}], "activate": ["Loader_love.Load_love"]}], "ltr_00": [)" +
        back_to("main_menu") + R"(], "ltr_01": [)" + back_to("ltr_00") + R"(], "love": [)" + back_to("main_menu") + "]");
};

// Checks how each kind of move is drawn. Screens and links are separate nodes, so a link gets the
// prefix "link " in its name, and a missing screen is still drawn so that the edge to it has an
// end.
TEST_F(Graph, DrawsTapsHoldsBacksLinksAndMissingScreens) {
    const std::string dot = content::write_dot(small);
    // Strings that end in a newline pin the line to its end, so an extra attribute would fail.
    // That is how the plain edge to ltr_00 shows that a control named after its target gets no
    // label, while "go" is written on the edge to love.
    for (const char* line : {
             "digraph screens {",
             "  \"main_menu\" [peripheries=2];\n",
             "  \"ltr_00\";\n",
             "  \"main_menu\" -> \"ltr_00\";\n",
             "  \"main_menu\" -> \"ltr_01\" [style=bold, color=blue];\n",
             "  \"main_menu\" -> \"love\" [label=\"go\"];\n",
             "  \"main_menu\" -> \"link devemail\";\n",
             "  \"main_menu\" -> \"quit\" [style=dashed, color=gray40, constraint=false];\n",
             "  \"ltr_01\" -> \"ltr_00\" [style=dashed, color=gray40, constraint=false];\n",
             "  \"info\" [color=red, fontcolor=red, style=\"rounded,dashed\", label=\"info\\n(not in this content)\"];\n",
             "  \"link devemail\" [shape=note",
         }) {
        EXPECT_NE(dot.find(line), std::string::npos) << line << "\n" << dot;
    }
    // The graph must be closed and end with a newline, which a search for single lines would not
    // notice if the output were cut short.
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}

// Draws parts of a chain of screens starting at ltr_00, with and without a depth. Only taps and
// holds carry the walk on: the back key of ltr_00 leads to main_menu, yet main_menu stays outside
// the part.
TEST(GraphPart, ShowsTheScreensUnderOneScreenAndMarksWhatLeadsOut) {
    // main_menu -> ltr_00 -> ltr_01 => ltr_02 (a hold), and ltr_00 opens info too.
    const content::Content chain = read(
        R"("main_menu": [)" + exit_object + ", " + tap("ltr_00") + R"(], "ltr_00": [)" + back_to("main_menu") + ", " +
        tap("ltr_01") + ", " + tap("info") + R"(], "ltr_01": [)" + back_to("ltr_00") + ", " + hold("ltr_02") +
        R"(], "info": [)" + back_to("ltr_00") + R"(], "ltr_02": [)" + back_to("ltr_01") + "]");
    // One drawing of the part, checked both for what it shows and for what it leaves out.
    struct Row {
        const char* fault;
        // How many moves the walk may take from the chosen screen. No value means no limit, and 0
        // draws the chosen screen without following any move.
        std::optional<std::size_t> depth;
        std::vector<std::string> present;
        // Text that must not occur anywhere, which proves that the walk stopped and that screens
        // outside do not have their own moves drawn.
        std::vector<std::string> absent;
    };
    // Drawn only as the end of the back edge from ltr_00. The raw string needs the delimiter x
    // because its text contains a parenthesis followed by a quote, which would end a plain one.
    const std::string outside_main_menu =
        R"x(  "main_menu" [color=gray60, fontcolor=gray40, style="rounded,dotted", label="main_menu\n(outside this part)"];)x";
    // At depth 1 the walk reaches ltr_01 and info. The hold of ltr_01 to ltr_02 is cut off and
    // counted as 1 move, whereas info has only a back key and stays a plain node, so back moves
    // are not counted. At depth 0 ltr_00 itself has its taps to ltr_01 and info cut off, which
    // makes 2 moves.
    const std::vector<Row> rows = {
        {"without a depth, everything that taps and holds reach",
         std::nullopt,
         {R"(label="the part under ltr_00\ntap: plain)", "  \"ltr_00\" -> \"ltr_01\";\n",
          "  \"ltr_01\" -> \"ltr_02\" [style=bold, color=blue];\n", "  \"ltr_02\" -> \"ltr_01\" [style=dashed",
          "  \"ltr_00\" -> \"main_menu\" [style=dashed", outside_main_menu},
         {"\"main_menu\" -> ", "\"main_menu\";\n", "further"}},
        {"a depth stops the walk and counts what leads on",
         1,
         {R"(label="the part under ltr_00, 1 move deep\ntap: plain)",
          R"x(  "ltr_01" [label="ltr_01\n(1 move leads further)"];)x", "  \"info\";\n", "  \"info\" -> \"ltr_00\" [style=dashed"},
         {"\"ltr_02\"", "\"main_menu\" -> "}},
        {"depth 0 is the screen alone",
         0,
         {R"x(  "ltr_00" [label="ltr_00\n(2 moves lead further)"];)x", outside_main_menu},
         {"\"ltr_01\"", "\"info\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        const std::optional<std::string> dot = content::write_dot(chain, "ltr_00", row.depth);
        // Must stop the test here, since the lines below dereference the result.
        ASSERT_TRUE(dot.has_value());
        for (const std::string& line : row.present) EXPECT_NE(dot->find(line), std::string::npos) << line << "\n" << *dot;
        for (const std::string& line : row.absent) EXPECT_EQ(dot->find(line), std::string::npos) << line << "\n" << *dot;
    }
    // A part needs a screen that this content has. The name love belongs to other contents in
    // these tests, but chain lacks it, so there is no graph, just as for a name that is no screen
    // at all.
    EXPECT_FALSE(content::write_dot(chain, "love").has_value());
    EXPECT_FALSE(content::write_dot(chain, "no such screen").has_value());
}

// Checks that a part also shows moves made by an object that came along from a screen outside it.
// Such an object gets its own node, named by its path, so that its moves are not taken for those
// of the screen being shown.
TEST(GraphPart, FollowsTheKeptObjectsOfAScreenKeptOutsideThePart) {
    // main_menu keeps nato, whose tap opens love_nato; on love, love's own love_nato control is
    // a second Loader_love_nato, destroyed as love is built: only the kept one leads on.
    const content::Content kept = read(R"("main_menu": [)" + exit_object + ", " + kept_nato + ", " + tap("love") +
                                       R"(], "love": [)" + back_to("main_menu") + ", " + tap("love_nato") +
                                       R"(], "love_nato": [)" + back_to("love") + "]");
    // main_menu can be reached from love only by the back key, so it lies outside the part. It
    // must still appear, as the origin of the kept object whose tap leads to love_nato.
    const std::optional<std::string> dot = content::write_dot(kept, "love", 1);
    ASSERT_TRUE(dot.has_value());
    for (const std::string line : {
             "  \"love_nato\";\n",
             "  \"main_menu\" -> \"kept screens.main_menu[1]\" [style=dotted, color=darkgreen, label=\"keeps\"];\n",
             "  \"kept screens.main_menu[1]\" -> \"love_nato\" [label=\"nato\"];\n",
             "  \"kept screens.main_menu[1]\" [color=darkgreen",
             R"x(  "main_menu" [color=gray60, fontcolor=gray40, style="rounded,dotted", label="main_menu\n(outside this part)"];)x",
         }) {
        EXPECT_NE(dot->find(line), std::string::npos) << line << "\n" << *dot;
    }
    // The edge from love would come from love's own control, which does not survive there; the way
    // to love_nato must start at the kept node alone.
    EXPECT_EQ(dot->find("\"love\" -> \"love_nato\""), std::string::npos) << *dot;
    // Drawn whole, the kept object hangs from main_menu once, as before.
    const std::string whole = content::write_dot(kept);
    // The first and the last match must be at the same place; a second edge to the kept node would
    // put the last one further on.
    EXPECT_EQ(whole.find("-> \"kept screens.main_menu[1]\""), whole.rfind("-> \"kept screens.main_menu[1]\"")) << whole;
}

// Searching for lines cannot show that the whole text is valid DOT, so Graphviz itself parses and
// lays out each graph, and only its exit status counts.
TEST_F(Graph, GraphvizReadsTheDefaultContentsGraph) {
    // The shell's lookup gives a nonzero status when there is no dot program; the test is then
    // skipped instead of failing on machines without it.
    if (std::system("command -v dot > /dev/null 2>&1") != 0) GTEST_SKIP() << "Graphviz's dot is not installed";
    // The process id keeps test processes that run at the same time from writing to one another's
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("screens-" + std::to_string(::getpid()) + "-graph-test.dot");
    // Covers the small content, the whole built-in one and a part of it two moves deep. Only the
    // call for a part returns an optional, which is unwrapped so that the three have one type.
    for (const std::string& dot : {content::write_dot(small), content::write_dot(content::default_content()),
                                   content::write_dot(content::default_content(), "ltr_00", 2).value_or("")}) {
        {
            // The inner block closes the stream, and so flushes the file, before dot reads it.
            // Opening it again for the next graph truncates the previous text.
            std::ofstream file(path);
            file << dot;
        }
        const std::string command = "dot -Tsvg " + path.string() + " -o /dev/null";
        // Not fatal, so that the other graphs are still tried and the file is removed at the end.
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    std::filesystem::remove(path);
}

} // namespace
