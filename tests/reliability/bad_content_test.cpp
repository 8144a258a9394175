// A table of bad content, one small fixture a fault (bad_content/): `screens check` and
// `screens play` each give the fault's own message at its place, check exits 1 and play 2,
// and play runs nothing.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/cli/cli.hpp"
#include "content/escape.hpp"
#include "content/reader.hpp"
#include "tests/support/cli.hpp"

namespace screens_reliability {
namespace {

namespace fs = std::filesystem;

using Output = screens_test::CliResult;

// The result carries the exit status and the two output streams apart, which lets the tests check
// that a message went to the right stream and that the other stayed empty.
Output screens(const std::vector<std::string>& args) { return screens_test::run_cli(args); }

/// A folder for the documents too large to keep as fixtures, and for the script; gone after.
class Scratch {
public:
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Within one process the name is the same each time, so only one Scratch may live at once: the
    // first to be destroyed would take the files of the other with it.
    Scratch() : path_(fs::temp_directory_path() / ("screens-bad-content-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    // Copying is ruled out because each copy would delete the folder in its destructor while the
    // others still used it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        // The overload with an error code reports a failure instead of throwing, which matters in
        // a destructor. A folder that cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    [[nodiscard]] std::string write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        // Binary mode keeps the bytes as given, so sizes and columns in messages hold on each
        // platform. The stream is a temporary that is closed at the end of this statement, so the
        // file is complete before its path is returned. A file of the same name is replaced.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    fs::path path_;
};

// The message is a std::string, unlike the fixture name, because the picture rows build theirs at
// run time with picture().
struct Fault {
    const char* fixture; ///< in bad_content/, without ".json"
    std::string message; ///< the one line after "FILE: "
};

void expect_refused(const std::string& file, const std::string& message, const std::string& script) {
    // Both commands must print this same line. They differ in where it goes and what follows:
    // check writes it to standard output with a summary after it, play to standard error with
    // nothing more.
    const std::string line = file + ": " + message + "\n";
    const Output checked = screens({"check", file});
    EXPECT_EQ(checked.status, 1);
    // The output is compared as a whole, which requires a fixture to have exactly one error and no
    // warnings. A second fault in the same file would add a line and change the count in the
    // summary.
    EXPECT_EQ(checked.out, line + file + ": 1 error, 0 warnings\n");
    EXPECT_EQ(checked.err, "");
    // The script has to be a good one, so that the status of 2 and the message can come only from
    // the content.
    const Output played = screens({"play", "--content", file, script});
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.err, line);
    EXPECT_EQ(played.out, "") << "play ran on content it refused";
}

/// The error of a picture of the fixtures, which messages name by its file's path too.
std::string picture(const std::string& file, const std::string& why) {
    // The place is fixed, so a picture fixture must have its faulty picture on the second object
    // of main_menu. The message gives the path twice: first as the content writes it, then joined
    // to the fixture folder as the file that was looked for.
    return "screens.main_menu[1].picture: error: the picture 'pictures/" + file + "' (" + BAD_CONTENT + "/pictures/" +
           file + ") " + why;
}

TEST(BadContent, EachFaultHasItsOwnMessageFromCheckAndPlayAndLoadsNothing) {
    // The folder has to outlive every use of the script and of the large documents below, so it is
    // made first and lives to the end of the test.
    const Scratch scratch;
    const std::string script = scratch.write("script", "frames 1\n");
    const std::vector<Fault> faults = {
        {"not_json", "error: line 1, column 1: syntax error while parsing value - invalid literal; last read: 'h'"},
        {"truncated", "error: line 3, column 1: syntax error while parsing value - unexpected end of input; expected "
                      "'[', '{', or a literal"},
        // Wrong types, level by level.
        {"document_not_an_object", "error: a content document is an object that holds 'screens' (each screen's name "
                                   "with its list of objects) and may hold 'start' (the screen opened first) and "
                                   "'$schema' (the schema's URI, for editors), not a list"},
        {"screens_not_an_object",
         "screens: error: 'screens' must be an object of screen name to list of objects, not a list"},
        {"start_not_a_string", "start: error: the start screen must be a string, not the number 7"},
        {"screen_not_a_list", "screens.main_menu: error: a screen must be a list of objects, or an object with a 'title' "
                               "and its 'objects', not the string \"exit\""},
        {"object_not_an_object",
         "screens.main_menu[0]: error: an object on a screen must be a JSON object with a 'name', not the string \"exit\""},
        {"name_not_a_string", "screens.main_menu[0].name: error: the object name must be a string, not true"},
        {"label_not_a_string", "screens.main_menu[0].label: error: the label must be a string, not a list"},
        {"components_not_a_list", "screens.main_menu[0].components: error: 'components' must be a list, not an object"},
        {"component_not_an_object", "screens.main_menu[0].components[0]: error: a component must be a JSON object with "
                                    "a 'class', not the string \"Exit\""},
        {"class_not_a_string", "screens.main_menu[0].components[0].class: error: the class name must be a string, not null"},
        {"on_long_click_not_a_list", "screens.main_menu[0].components[0].onLongClick: error: 'onLongClick' must be a "
                                     "list, not the string \"Loader_ltr_01.Load_ltr_01\""},
        {"binding_not_a_string",
         "screens.main_menu[0].components[0].onLongClick[0]: error: a binding must be a string, not an object"},
        {"dont_destroy_not_a_boolean", "screens.main_menu[0].components[0].dontDestroy: error: 'dontDestroy' must be "
                                       "true or false, not the string \"yes\""},
        {"activate_not_a_list", "screens.main_menu[0].activate: error: 'activate' must be a list, not the string "
                                "\"Loader_info.Load_info\""},
        {"children_not_a_list", "screens.main_menu[0].children: error: 'children' must be a list, not the number 3"},
        // Unknown keys, at each level that has keys.
        {"unknown_key_in_the_document",
         "version: error: unknown key 'version'; a content document has only the keys '$schema', 'start' and 'screens'"},
        {"unknown_key_in_an_object", "screens.main_menu[0].lable: error: unknown key 'lable'; an object has only the "
                                     "keys 'name', 'label', 'text', 'picture', 'alt', 'components', 'activate' and 'children' (did you mean "
                                     "'label'?)"},
        {"unknown_key_in_a_component", "screens.main_menu[0].components[0].dontdestroy: error: unknown key "
                                       "'dontdestroy'; a component has only the keys 'class', 'onLongClick' and "
                                       "'dontDestroy' (did you mean 'dontDestroy'?)"},
        // Names that bind to nothing, or to the wrong thing.
        {"unknown_class", "screens.main_menu[0].components[0].class: error: no component class is named 'Loader_ltr_04' "
                          "(did you mean 'Loader_ltr_00', 'Loader_ltr_01', 'Loader_ltr_02' or one of 7 more?)"},
        {"class_one_edit_away", "screens.main_menu[0].components[0].class: error: no component class is named "
                                "'Loader_pelorin' (did you mean 'Loader_pellorin'?)"},
        {"unknown_operation",
         "screens.main_menu[0].activate[0]: error: class 'Loader_info' has no operation 'Load' (it has: Load_info)"},
        {"binding_to_another_class_operation", "screens.main_menu[0].activate[0]: error: class 'Loader_info' has no "
                                               "operation 'Load_love' (it has: Load_info)"},
        {"on_long_click_on_a_tap_loader", "screens.main_menu[0].components[0].onLongClick: error: class 'Loader_info' "
                                          "has no onLongClick setting; only hold loaders have one"},
        {"dont_destroy_on_a_plain_class", "screens.main_menu[0].components[0].dontDestroy: error: class "
                                          "'Loader_ltr_01' has no dontDestroy setting; only single-instance classes "
                                          "have one"},
        {"screen_key_no_catalogue_name",
         "screens.Main_Menu: error: 'Main_Menu' is no screen name of the catalogue (did you mean 'main_menu'?)"},
        {"screen_key_meant_as_a_new_screen", "screens.hello: error: 'hello' is no screen name of the catalogue; the "
                                             "build fixes the set of screens (screens list prints them; see "
                                             "docs/content.md)"},
        {"duplicate_object_names", "screens.main_menu[1].name: error: a second object named 'exit' on screen "
                                   "'main_menu'; object names are unique on their screen, children included"},
        {"start_missing_from_screens", "start: error: the start screen 'info' is not one of the screens; add \"info\": [] "
                                       "to 'screens', or name one of its screens in 'start'"},
        // Documents refused before they are parsed, and bytes that are no text.
        {"nesting_65_deep", "error: line 1, column 65: lists and objects nest deeper than 64 levels; the document is "
                            "not read"},
        {"invalid_utf8", "error: line 1, column 57: invalid UTF-8: byte 0xC3 begins a 2-byte character, but byte "
                         "0x28 does not continue it"},
        {"nul_after_the_document", "error: line 2, column 1: syntax error: a NUL byte (0x00), which JSON text never "
                                   "holds; a string may hold one written as \\u0000"},
        {"nul_inside_the_document", "error: line 2, column 12: syntax error: a NUL byte (0x00), which JSON text never "
                                    "holds; a string may hold one written as \\u0000"},
        // What the document quotes is escaped: a bidirectional control would turn the line around.
        {"key_with_a_bidirectional_control",
         "screens.main_menu[0][\"\\u202etxt.exe\"]: error: unknown key '\\u202Etxt.exe'; an object has only the keys "
         "'name', 'label', 'text', 'picture', 'alt', 'components', 'activate' and 'children'"},
        {"nul_byte_inside_a_name", "screens.main_menu[0].name: error: the object name \"ex\\u0000it\" contains a NUL "
                                   "character (\\u0000) at byte 2"},
        // A screen's and an object's material.
        {"title_empty", "screens.main_menu.title: error: the title is empty; leave it out to show the screen's name"},
        {"unknown_key_in_a_screen", "screens.main_menu.titel: error: unknown key 'titel'; a screen written as an object "
                                    "has only the keys 'title' and 'objects' (did you mean 'title'?)"},
        {"text_with_a_control_character", "screens.main_menu[1].text: error: the text \"ring \\u0007 bell\" contains the "
                                          "control character 0x07 at byte 5"},
        // Pictures: the path as the content writes it, then the file it names.
        {"picture_path_absolute", "screens.main_menu[1].picture: error: the picture path '/etc/hostname' is absolute; a "
                                  "picture's path is relative to the content file and stays inside its folder"},
        {"picture_path_leads_out", "screens.main_menu[1].picture: error: the picture path '../pictures/outside.png' leads "
                                   "out of the content's folder ('..'); a picture's path is relative to the content file "
                                   "and stays inside its folder"},
        {"picture_link_leads_out", picture("outside_link.png", "leads out of the content's folder through a symbolic link")},
        {"picture_missing", picture("missing.png", "cannot be read: No such file or directory")},
        {"picture_not_a_picture", picture("not_a_picture.png", "is no PNG or JPEG picture")},
        {"picture_of_another_format", picture("shown.gif", "is no PNG or JPEG picture")},
        {"picture_too_wide", picture("too_wide.png", "is 8193 x 1 pixels; a picture may have at most 8192 a side")},
        {"picture_cut_short", picture("cut_short.png", "is damaged and cannot be decoded")},
        // A terminal takes U+009B for ESC [: a C1 control is a control character as C0 ones are.
        {"label_with_a_c1_control", "screens.main_menu[0].label: error: the label \"\\u009b31mExit\" contains the "
                                    "control character U+009B at byte 0"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.fixture);
        // The checks in expect_refused are expectations, not assertions, so one wrong message does
        // not keep the remaining faults from being tried. The trace above tells which fixture a
        // failure belongs to.
        expect_refused(std::string(BAD_CONTENT) + "/" + fault.fixture + ".json", fault.message, script);
    }
    {
        // A key is quoted no longer than the limit of every quoted text, in the message and the place.
        SCOPED_TRACE("a key of a million letters");
        const std::string key(1'000'000, 'k');
        // The shortened form is the first quoted_bytes letters followed by the full length, so a
        // reader still learns how long the key was. The limit comes from the constant, and the
        // length of one million is written out.
        const std::string cut = std::string(content::quoted_bytes, 'k') + "...[1000000 bytes]";
        // The object gets a valid name so that the long key is its only error. The key is set
        // between two raw strings, the first ending with its opening quote and the second starting
        // with its closing one.
        const std::string file = scratch.write("long_key.json", R"({"screens": {"main_menu": [{"name": "x", ")" + key + R"(": 1}]}})");
        // The shortened key appears in the place and again in the message, and no similar key is
        // suggested. A full key in either spot would make the line a million letters longer and
        // fail the comparison.
        expect_refused(file, "screens.main_menu[0]." + cut + ": error: unknown key '" + cut +
                                 "'; an object has only the keys 'name', 'label', 'text', 'picture', 'alt', 'components', 'activate' and 'children'",
                       script);
    }
    // One byte over the limit is refused before it is read as JSON: too large to keep as a file.
    SCOPED_TRACE("16 MiB and one byte");
    // Spaces alone are not a JSON document either, so a parser would report a syntax error.
    // Getting the message about the size instead shows that the size is checked first.
    const std::string large = scratch.write("large.json", std::string(content::max_document_size + 1, ' '));
    // The two numbers are 16 * 1024 * 1024 = 16777216 and one more. They are written out, so a
    // change to max_document_size needs a change here.
    expect_refused(large, "error: the document has 16777217 bytes; a content document may have at most 16777216 bytes (16 MiB)",
                   script);
}

/// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // std::getline yields no extra empty line after a final newline, and nothing at all for an
    // empty text, so the size of the result is the number of lines printed.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BadContent, AFileFullOfErrorsShowsTheFirstOnesAndSaysThatReadingStopped) {
    // 1000 objects, each with two errors: an unknown key, and no name.
    const Scratch scratch;
    std::string objects;
    // The comma goes before each object except the first, since JSON allows none after the last.
    // With two errors an object, the document has 2000 in all, the count that the rows below rely
    // on.
    for (int i = 0; i < 1000; ++i) objects += std::string(i == 0 ? "" : ",") + R"({"nam": 1})";
    const std::string file = scratch.write("errors.json", R"({"screens": {"main_menu": [)" + objects + "]}}");
    const std::string script = scratch.write("script", "frames 1\n");
    // This is the last line when no option is given, so it also fixes the default limit of 100.
    const std::string stopped = ": more than 100 errors; reading stopped after the first 100 (--max-errors N sets the "
                                "limit, 0 for none)";
    struct Row {
        std::vector<std::string> options;
        std::size_t errors;
        std::string last; ///< after "FILE"
    };
    // The option is tried with its value as a separate argument and joined by an equals sign. A
    // limit of 2000 is exactly the number of errors and gives the ordinary summary, not the note
    // that reading stopped; 0 lifts the limit and gives the same result.
    const std::vector<Row> rows = {
        {{}, 100, stopped},
        {{"--max-errors", "3"}, 3,
         ": more than 3 errors; reading stopped after the first 3 (--max-errors N sets the limit, 0 for none)"},
        {{"--max-errors=2000"}, 2000, ": 2000 errors, 0 warnings"},
        {{"--max-errors", "0"}, 2000, ": 2000 errors, 0 warnings"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.empty() ? "no --max-errors" : row.options.back());
        std::vector<std::string> check = {"check", file};
        // For check the options come after the file, while for play and graph below they come
        // before the other arguments, so both positions are covered.
        check.insert(check.end(), row.options.begin(), row.options.end());
        const Output checked = screens(check);
        EXPECT_EQ(checked.status, 1);
        const std::vector<std::string> lines = lines_of(checked.out);
        // One line for each error shown, and one more for the summary or the note that reading
        // stopped. It is an assertion because front() and back() need a line to exist.
        ASSERT_EQ(lines.size(), row.errors + 1);
        // Of the two errors of an object, the missing name is reported first and the unknown key
        // after it.
        EXPECT_EQ(lines.front(), file + ": screens.main_menu[0]: error: the object has no 'name'; every object needs one");
        EXPECT_EQ(lines.back(), file + row.last);
        // play and graph say the same on standard error, but for the summary, and use nothing.
        for (std::vector<std::string> args : {std::vector<std::string>{"play", "--content", file, script},
                                              std::vector<std::string>{"graph", file}}) {
            args.insert(args.begin() + 1, row.options.begin(), row.options.end());
            SCOPED_TRACE(args.front());
            const Output refused = screens(args);
            // Bad content gives play and graph the status 2, where check ends with 1: finding
            // errors is the result check is run for, but it keeps the other two from doing their
            // work.
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.out, "");
            std::vector<std::string> expected(lines.begin(), lines.end() - 1);
            // The note that reading stopped is repeated by play and graph, but the summary with
            // its counts is not. The condition picks out the two rows whose last line is that
            // note, so a new row with another limit below 2000 has to be added to it.
            if (row.last == stopped || row.errors == 3) expected.push_back(lines.back());
            EXPECT_EQ(lines_of(refused.err), expected);
        }
    }
    // --max-errors takes a whole number, in every command that has it.
    for (const char* command : {"check", "graph", "play"}) {
        SCOPED_TRACE(command);
        // The value starts with a dash and must still be taken as the value of --max-errors, not
        // as an option of its own. The same arguments serve all three commands, and check gives 2
        // here instead of 1 because the command line is at fault and not the content.
        const Output bad = screens({command, "--max-errors", "-1", file});
        EXPECT_EQ(bad.status, 2);
        // Only the first line of standard error is compared, so text after it may change freely.
        // Without a newline, find() returns npos and substr() keeps the whole text.
        EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
                  std::string("screens ") + command +
                      ": bad value '-1' for --max-errors; it is a whole number of errors, 0 for no limit");
    }
}

} // namespace
} // namespace screens_reliability
