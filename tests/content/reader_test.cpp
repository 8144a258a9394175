// The content reader: one fault a row, every error in document order, limits, round trips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/default_content.hpp"
#include "content/reader.hpp"
#include "content/writer.hpp"

namespace {

using content::Diagnostic;
using content::read_content;

/// A document whose main_menu holds the given objects (JSON text).
std::string menu(const std::string& objects) { return R"({"screens": {"main_menu": [)" + objects + "]}}"; }

// A valid object of 51 bytes, and its length matters: `menu` puts 27 characters before it and 3
// after, so `menu(exit_object)` is 81 bytes, and the row with a NUL after the document expects
// column 82. Changing this text moves that column.
const std::string exit_object = R"({"name": "exit", "components": [{"class": "Exit"}]})";

// Gives one line per diagnostic, its place and its message joined by " | ". It explains failures,
// and in the limit and the file tests it is also the key by which two results are compared, so it
// must hold both parts. A fault of the whole document has an empty place, so its line starts with
// the separator.
std::string paths_of(const std::vector<Diagnostic>& diagnostics) {
    std::string paths;
    for (const Diagnostic& d : diagnostics) paths += d.place.str() + " | " + d.message + "\n";
    return paths;
}

// One row of the table below: a document with a single fault and the one diagnostic it must give.
struct Fault {
    const char* name;
    // A std::string rather than a C string, because some rows hold NUL bytes inside the text.
    std::string document;
    std::string path;    ///< exactly where the one error is
    std::string message; ///< a part of its message
};

// The rows also fix where an error is placed. A value of the wrong kind is placed at itself
// (`...[0].name`), a missing key at the object that lacks it (`...[0]`), and a fault of the whole
// text, such as a syntax error, at the empty path with line and column in the message. A missing
// start screen is placed at `start` even when the document has no such key.
TEST(Reader, EachFaultIsOneErrorAtItsPathAndLoadsNothing) {
    // Columns count characters from 1: in the multi-byte row the `]` is byte 16 but column 15, as
    // é takes two bytes. Offsets "at byte N" inside a value count bytes from 0: after é, U+0080 is
    // at byte 2. Rows with a NUL in the middle give the string's length explicitly, since a
    // std::string built from a plain literal would end at the first NUL.
    const std::vector<Fault> faults = {
        {"not JSON", "hello", "", "line 1, column 1: syntax error"},
        {"truncated", "{\"screens\": {\n  \"main_menu\": [", "", "line 2, column 17: syntax error"},
        {"syntax error after a multi-byte character", "{\"start\": \"\xC3\xA9\" ]", "", "line 1, column 15:"},
        {"number out of range", menu(R"({"name": 1e999})"), "", "number overflow"},
        {"empty document", "", "", "line 1, column 1: syntax error"},
        {"document not an object", "[]", "", "not a list"},
        {"screens missing", R"({"start": "main_menu"})", "", "'screens' is missing"},
        {"screens not an object", R"({"screens": ["main_menu"]})", "screens", "not a list"},
        {"start not a string", R"({"start": 7, "screens": {"main_menu": []}})", "start", "must be a string, not the number 7"},
        {"screen not a list", R"({"screens": {"main_menu": 5}})", "screens.main_menu", "a screen must be a list"},
        {"object not an object", menu("\"exit\""), "screens.main_menu[0]", "not the string \"exit\""},
        {"name not a string", menu(R"({"name": true})"), "screens.main_menu[0].name", "must be a string, not true"},
        {"name missing", menu(R"({"label": "Exit", "components": [{"class": "Exit"}]})"), "screens.main_menu[0]",
         "has no 'name'"},
        {"label not a string", menu(R"({"name": "exit", "label": ["x"]})"), "screens.main_menu[0].label",
         "must be a string, not a list"},
        {"label empty", menu(R"({"name": "exit", "label": ""})"), "screens.main_menu[0].label", "the label is empty"},
        {"components not a list", menu(R"({"name": "exit", "components": {"class": "Exit"}})"),
         "screens.main_menu[0].components", "must be a list, not an object"},
        {"component not an object", menu(R"({"name": "exit", "components": ["Exit"]})"),
         "screens.main_menu[0].components[0]", "a component must be a JSON object"},
        {"class not a string", menu(R"({"name": "exit", "components": [{"class": null}]})"),
         "screens.main_menu[0].components[0].class", "must be a string, not null"},
        {"class missing", menu(R"({"name": "exit", "components": [{}]})"), "screens.main_menu[0].components[0]",
         "has no 'class'"},
        {"onLongClick not a list",
         menu(R"({"name": "h", "components": [{"class": "Loader_ltr_01", "onLongClick": "Loader_ltr_01.Load_ltr_01"}]})"),
         "screens.main_menu[0].components[0].onLongClick", "must be a list, not the string"},
        {"onLongClick binding not a string",
         menu(R"({"name": "h", "components": [{"class": "Loader_ltr_01", "onLongClick": [{}]}]})"),
         "screens.main_menu[0].components[0].onLongClick[0]", "a binding must be a string, not an object"},
        {"dontDestroy not a boolean",
         menu(R"({"name": "s", "components": [{"class": "Loader_ltr_02", "dontDestroy": "yes"}]})"),
         "screens.main_menu[0].components[0].dontDestroy", "must be true or false"},
        {"activate not a list",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": "Loader_info.Load_info"})"),
         "screens.main_menu[0].activate", "must be a list, not the string"},
        {"activate binding not a string", menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": [1]})"),
         "screens.main_menu[0].activate[0]", "a binding must be a string, not the number 1"},
        {"binding without an operation",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": ["Loader_info"]})"),
         "screens.main_menu[0].activate[0]", "must have the form \"Class.Operation\""},
        {"binding with an empty class",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": [".Load_info"]})"),
         "screens.main_menu[0].activate[0]", "must have the form"},
        {"children not a list", menu(R"({"name": "exit", "children": 3})"), "screens.main_menu[0].children",
         "must be a list, not the number 3"},
        {"child not an object", menu(R"({"name": "exit", "children": [[]]})"), "screens.main_menu[0].children[0]",
         "not a list"},
        {"unknown key in the document", R"({"screens": {"main_menu": []}, "version": 2})", "version",
         "unknown key 'version'"},
        {"unknown key in an object", menu(R"({"name": "exit", "lable": "x"})"), "screens.main_menu[0].lable",
         "did you mean 'label'?"},
        {"unknown key in a component", menu(R"({"name": "s", "components": [{"class": "Loader_ltr_02", "dontdestroy": true}]})"),
         "screens.main_menu[0].components[0].dontdestroy", "did you mean 'dontDestroy'?"},
        {"unknown class", menu(R"({"name": "x", "components": [{"class": "Loader_ltr_04"}]})"),
         "screens.main_menu[0].components[0].class", "no component class is named 'Loader_ltr_04'"},
        {"unknown operation",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": ["Loader_info.Load"]})"),
         "screens.main_menu[0].activate[0]", "class 'Loader_info' has no operation 'Load'"},
        {"binding to another class's operation",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": ["Loader_info.Load_love"]})"),
         "screens.main_menu[0].activate[0]", "has no operation 'Load_love'"},
        {"binding to a class the object does not carry",
         menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": ["Loader_love.Load_love"]})"),
         "screens.main_menu[0].activate[0]", "the object carries no 'Loader_love'"},
        {"onLongClick on a tap loader",
         menu(R"({"name": "t", "components": [{"class": "Loader_info", "onLongClick": ["Loader_info.Load_info"]}]})"),
         "screens.main_menu[0].components[0].onLongClick", "has no onLongClick setting"},
        {"dontDestroy on a plain class", menu(R"({"name": "h", "components": [{"class": "Loader_ltr_01", "dontDestroy": false}]})"),
         "screens.main_menu[0].components[0].dontDestroy", "has no dontDestroy setting"},
        {"screen key that is no catalogue name", R"({"screens": {"main_menu": [], "Main_Menu": []}})",
         "screens.Main_Menu", "no screen name of the catalogue"},
        {"two objects of one name", menu(exit_object + ", " + exit_object), "screens.main_menu[1].name",
         "a second object named 'exit'"},
        {"a child named as its parent", menu(R"({"name": "exit", "children": [{"name": "exit"}]})"),
         "screens.main_menu[0].children[0].name", "a second object named 'exit'"},
        {"object name that is no name", menu(R"({"name": "two words"})"), "screens.main_menu[0].name",
         "must be 1 to 64 letters"},
        {"a key given twice", menu(R"({"name": "exit", "name": "quit"})"), "screens.main_menu[0].name",
         "the key 'name' is given twice"},
        {"a screen given twice", R"({"screens": {"main_menu": [], "main_menu": []}})", "screens.main_menu",
         "given twice"},
        {"start missing from screens", R"({"start": "info", "screens": {"main_menu": []}})", "start",
         "the start screen 'info' is not one of the screens; add \"info\": [] to 'screens', or name one of its "
         "screens in 'start'"},
        {"the default start missing from screens", R"({"screens": {"info": []}})", "start",
         "the start screen 'main_menu' is not one of the screens; add \"main_menu\": [] to 'screens', or name one of "
         "its screens in 'start' (without 'start', the content starts at main_menu)"},
        {"no screens at all", R"({"screens": {}})", "start",
         "the start screen 'main_menu' is not one of the screens; add \"main_menu\": [] to 'screens' (without "
         "'start', the content starts there)"},
        {"a start that no screen can be", R"({"start": "main_men", "screens": {"info": []}})", "start",
         "the start screen 'main_men' is not one of the screens, nor a screen of the catalogue (did you mean "
         "'main_menu'?); name one of the screens in 'start'"},
        {"16 MiB and one byte", menu("") + std::string(content::max_document_size + 1 - menu("").size(), ' '), "",
         "the document has 16777217 bytes"},
        {"nesting 65 deep", std::string(65, '[') + std::string(65, ']'), "", "nest deeper than 64 levels"},
        // Three levels to the object, one for the object, 61 lists: the 61st opens at column
        // 27 + 29 + 61.
        {"nesting 65 deep in the screens",
         menu(R"({"name": "exit", "children": )" + std::string(61, '[') + std::string(61, ']') + "}"), "",
         "line 1, column 117: lists and objects nest deeper than 64 levels"},
        {"invalid UTF-8 in a label", menu("{\"name\": \"exit\",\n \"label\": \"Ex\xC3\x28t\"}"), "",
         "line 2, column 14: invalid UTF-8: byte 0xC3 begins a 2-byte character, but byte 0x28 does not continue it"},
        {"a lone continuation byte", "{\x80}", "", "line 1, column 2: invalid UTF-8: byte 0x80 continues"},
        {"an encoded surrogate", menu("{\"name\": \"\xED\xA0\x80\"}"), "", "UTF-16 surrogate"},
        {"UTF-8 cut short at the end", "\"\xE2\x82", "", "ends inside the character"},
        {"a NUL inside a name", menu(R"({"name": "ex\u0000it"})"), "screens.main_menu[0].name",
         "contains a NUL character (\\u0000) at byte 2"},
        {"a NUL inside a screen name", R"({"screens": {"main_menu": [], "info\u0000": []}})",
         "screens[\"info\\u0000\"]", "contains a NUL character"},
        {"a NUL inside a class name", menu(R"({"name": "exit", "components": [{"class": "Exit\u0000"}]})"),
         "screens.main_menu[0].components[0].class", "contains a NUL character"},
        {"a NUL inside a binding", menu(R"({"name": "t", "components": [{"class": "Loader_info"}], "activate": ["Loader_info.Load_info\u0000"]})"),
         "screens.main_menu[0].activate[0]", "contains a NUL character"},
        {"a raw control character", menu("{\"name\": \"a\tb\"}"), "", "control character U+0009"},
        // Escaped, C0, DEL and C1 controls are refused in names and labels alike.
        {"a C0 control in a label", menu(R"({"name": "exit", "label": "a\u001b[31m"})"), "screens.main_menu[0].label",
         "the label \"a\\u001b[31m\" contains the control character 0x1B at byte 1"},
        {"a C1 control in a label", menu(R"({"name": "exit", "label": "a\u009b31m"})"), "screens.main_menu[0].label",
         "the label \"a\\u009b31m\" contains the control character U+009B at byte 1"},
        {"the first C1 control in a label", menu(R"({"name": "exit", "label": "\u00e9\u0080"})"),
         "screens.main_menu[0].label", "contains the control character U+0080 at byte 2"},
        {"a C1 control in a name", menu(R"({"name": "ex\u0085it"})"), "screens.main_menu[0].name",
         "contains the control character U+0085 at byte 2"},
        // The parser would take a NUL for the end of the text.
        {"a NUL after the document", menu(exit_object) + std::string(1, '\0') + "garbage", "",
         "line 1, column 82: syntax error: a NUL byte (0x00)"},
        {"a NUL inside a string", std::string("{\"start\": \"ma\0in\"}", 19), "", "line 1, column 14: syntax error: a NUL byte"},
        {"a syntax error before a NUL", std::string("{\"start\" 7\0", 12), "", "line 1, column 10: syntax error while parsing object separator"},
        {"a '$schema' that is no string", R"({"$schema": 3, "screens": {"main_menu": []}})", "[\"$schema\"]",
         "'$schema' must be a string, the URI of a JSON Schema, not the number 3"},
        {"a screen name one edit away", R"({"screens": {"main_menu": [], "mainmenu": []}})", "screens.mainmenu",
         "(did you mean 'main_menu'?)"},
        // A part that cannot be read is reported once, not again by every rule that reads it.
        {"an unreadable component and a call to it",
         menu(R"({"name": "t", "components": [7], "activate": ["Loader_info.Load_info"]})"),
         "screens.main_menu[0].components[0]", "not the number 7"},
        {"an unreadable name on a second object", menu(exit_object + R"(, {"name": 5})"), "screens.main_menu[1].name",
         "not the number 5"},
    };
    // The table is walked with a trace per row, so a failure names the row. An ASSERT that fails
    // leaves the whole test, so rows after it are not tried, whereas a failed EXPECT lets the loop
    // go on.
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const content::ReadResult result = read_content(fault.document);
        // One error is enough to withhold the content: there is no partly loaded result next to a
        // diagnostic.
        EXPECT_FALSE(result.content.has_value());
        // Exactly one, so a fault that is found twice, for instance by the schema and again by the
        // binder, fails the row. It must be an ASSERT because `front()` below needs an element.
        ASSERT_EQ(result.diagnostics.size(), 1U) << paths_of(result.diagnostics);
        const Diagnostic& error = result.diagnostics.front();
        EXPECT_EQ(error.severity, content::Severity::Error);
        EXPECT_EQ(error.place.str(), fault.path);
        // A search for a part, not equality, so a row pins only the words that matter to it.
        EXPECT_NE(error.message.find(fault.message), std::string::npos) << error.message;
    }
}

// The other side of the limit from the 65-level rows: document, `screens` and the screen's list
// are 3 levels, the object is the fourth, and 60 lists make 64.
TEST(Reader, NestingOf64LevelsIsReadByTheSchemaNotRefused) {
    const std::string deep = menu(R"({"name": "exit", "children": )" + std::string(60, '[') + std::string(60, ']') + "}");
    const content::ReadResult result = read_content(deep);
    ASSERT_EQ(result.diagnostics.size(), 1U) << paths_of(result.diagnostics);
    // The nesting passes, so the ordinary rule speaks instead: `children` is the outermost of the
    // 60 lists, and its first element is a list where an object is due.
    EXPECT_EQ(result.diagnostics[0].place.str(), "screens.main_menu[0].children[0]");
}

TEST(Reader, BracketsInsideStringsDoNotCountAsNesting) {
    // The middle part is a backslash and a quote, an escaped quote in JSON. A depth count that
    // took it for the end of the string would see the 70 braces after it as nesting and refuse the
    // document; one that ignored strings altogether would already stop at the 70 brackets.
    const std::string brackets = std::string(70, '[') + "\\\"" + std::string(70, '{');
    const content::ReadResult result = read_content(menu(R"({"name": "exit", "label": ")" + brackets + R"(", "components": [{"class": "Exit"}]})"));
    EXPECT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
}

// The 81-byte document is padded with newlines to 16,777,216 bytes. Whitespace after the document
// is valid JSON, so the size is all that is tested; the table's row with one byte more is refused.
TEST(Reader, ExactlyTheSizeLimitIsRead) {
    const std::string document = menu(exit_object);
    const content::ReadResult result =
        read_content(document + std::string(content::max_document_size - document.size(), '\n'));
    EXPECT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
}

TEST(Reader, ReportsEveryErrorInDocumentOrder) {
    // The screens and keys stand out of alphabetical order, and the binder's findings
    // (classes, names, start) mix with the schema's.
    const std::string document = R"({
      "screens": {
        "main_menu": [
          {"activate": ["Loader_info.Load_info"], "name": "exit", "components": [{"class": "Exit"}]},
          {"name": "exit", "components": [{"class": "Nothing"}, {"class": "Exit", "colour": 1}]}
        ],
        "credits": [ {"name": 3}, {"name": "back", "components": [{"class": "Back_to_main_menu", "dontDestroy": true}]} ],
        "nowhere": []
      },
      "start": "lts"
    })";
    // In the first object `activate` is written before `components`, so whether the object carries
    // `Loader_info` can be decided only once the whole object is known, yet the finding must still
    // come first. The unreadable name in `credits` must give one error, not a second one for a
    // missing name.
    const content::ReadResult result = read_content(document);
    EXPECT_FALSE(result.content.has_value());
    // Only the places are compared, as the order is the point here; the messages are printed when
    // the lists differ.
    std::vector<std::string> paths;
    for (const Diagnostic& d : result.diagnostics) paths.push_back(d.place.str());
    const std::vector<std::string> expected = {
        "screens.main_menu[0].activate[0]",                 // no Loader_info on the object
        "screens.main_menu[1].name",                        // a second 'exit'
        "screens.main_menu[1].components[0].class",         // no class 'Nothing'
        "screens.main_menu[1].components[1].colour",        // unknown key
        "screens.credits[0].name",                          // not a string
        "screens.credits[1].components[0].dontDestroy",     // not a single-instance class
        "screens.nowhere",                                  // no catalogue name
        "start",                                            // not one of the screens
    };
    EXPECT_EQ(paths, expected) << paths_of(result.diagnostics);
}

/// `count` objects on main_menu made by `object(i)`, joined.
template <class Object> std::string objects(std::size_t count, Object object) {
    std::string text;
    // The comma goes before each element but the first, so there is none at the end, and a count
    // of 0 gives an empty text. `object` has to return a std::string: with a plain C string this
    // would add two pointers and not compile.
    for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + object(i);
    return text;
}

// A limit must shorten the list of errors without changing it: what is kept has to equal the start
// of the list that an unlimited read gives.
TEST(Reader, KeepsTheFirstErrorsUpToTheLimitAndSaysWhenThereWereMore) {
    // Each object with two unknown keys is two errors of the format. (An object's missing name
    // is found at its end, after what is inside it: where the reading stops inside an object,
    // the errors kept are the first found, which are not always the first in place.)
    const auto unnamed = [](std::size_t i) { return R"({"name": "o)" + std::to_string(i) + R"(", "nam": 1, "labl": 2})"; };
    // One error of the binder per object: the JSON has the right form, but no class is named
    // 'Nothing'. The index keeps the names within one call distinct; a second call starts again at
    // o0.
    const auto unknown_class = [](std::size_t i) {
        return R"({"name": "o)" + std::to_string(i) + R"(", "components": [{"class": "Nothing"}]})";
    };
    // A document read under a limit, with the number of diagnostics that must remain and whether
    // the reader must say that it stopped.
    struct Row {
        const char* what;
        std::string document;
        // The largest number of errors to keep; 0 stands for no limit, not for none kept.
        std::size_t max_errors;
        std::size_t kept;
        // True only when there was an error beyond the limit. Merely reaching it does not count:
        // three objects with two unknown keys give 6 errors, so limit 6 is not stopped, while
        // limit 5 keeps 5 and is.
        bool stopped;
    };
    // In the row that mixes both kinds, the names o0 and o1 come from both generators, so repeated
    // names add errors to the unknown keys and classes. The limit of 6 then falls after the four
    // unknown keys, among the findings of the binder.
    const std::vector<Row> rows = {
        {"as many errors as the limit", menu(objects(3, unnamed)), 6, 6, false},
        {"one error more than the limit", menu(objects(3, unnamed)), 5, 5, true},
        {"the binder's errors", menu(objects(7, unknown_class)), 3, 3, true},
        {"keys given twice", menu(R"({"name": "a", "name": "b", "name": "c", "name": "d"})"), 2, 2, true},
        {"the format's and the binder's together", menu(objects(2, unnamed) + "," + objects(4, unknown_class)), 6, 6, true},
        {"0 for no limit", menu(objects(150, unnamed)), 0, 300, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The same document without a limit is the reference. Its first `kept` diagnostics are
        // what the limited read must give, so the rows need not spell out places and messages.
        const content::ReadResult all = read_content(row.document, content::class_registry(), 0);
        const content::ReadResult limited = read_content(row.document, content::class_registry(), row.max_errors);
        EXPECT_FALSE(limited.content.has_value());
        EXPECT_EQ(limited.stopped, row.stopped);
        ASSERT_EQ(limited.diagnostics.size(), row.kept) << paths_of(limited.diagnostics);
        // The first ones in document order, with their own messages.
        const std::vector<Diagnostic> first(all.diagnostics.begin(),
                                            all.diagnostics.begin() + static_cast<std::ptrdiff_t>(row.kept));
        // Compared as text, place and message together, so an error that kept its place but took
        // another's message would be noticed.
        EXPECT_EQ(paths_of(limited.diagnostics), paths_of(first));
    }
    SCOPED_TRACE("the default limit");
    // 150 objects with two unknown keys each are 300 errors, well over the default, so the list
    // must be cut at the default and marked as stopped.
    const content::ReadResult by_default = read_content(menu(objects(150, unnamed)));
    EXPECT_EQ(by_default.diagnostics.size(), content::default_max_errors);
    EXPECT_TRUE(by_default.stopped);
}

TEST(Reader, StopsReadingAtTheErrorAfterTheLimit) {
    // What comes after the error that stopped the reading is not read: not the syntax error
    // that ends this document, nor the rest of a file, which is never parsed.
    const std::string document =
        R"({"screens": {"main_menu": [)" + objects(60, [](std::size_t) { return std::string(R"({"nam": 1})"); }) + ", ]";
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() / ("screens-" + std::to_string(::getpid()) + "-errors.json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(path, std::ios::binary) << document;
    // Both results are made before the first pass of the loop, one from the text in memory and one
    // from the file, and both must stop at the same error.
    for (const content::ReadResult& result :
         {read_content(document), content::read_content_file(path.string())}) {
        EXPECT_TRUE(result.stopped);
        ASSERT_EQ(result.diagnostics.size(), 100U);
        // Each object gives two errors, the unknown key `nam` and the missing name, so objects 0
        // to 49 make up the 100 that are kept and object 50 brings the one that stops the reading.
        // In object 49 the missing name is placed at the object itself, which comes before its
        // key, so `nam` is the last.
        EXPECT_EQ(result.diagnostics.back().place.str(), "screens.main_menu[49].nam");
    }
    std::filesystem::remove(path);
    // Without a limit the reader gets to the end, where the comma before `]` is a syntax error.
    // That error is then reported alone, and none of the 120 errors of the format comes with it.
    const content::ReadResult unlimited = read_content(document, content::class_registry(), 0);
    ASSERT_EQ(unlimited.diagnostics.size(), 1U) << paths_of(unlimited.diagnostics);
    EXPECT_NE(unlimited.diagnostics[0].message.find("syntax error"), std::string::npos);
    EXPECT_FALSE(unlimited.stopped);
}

TEST(Reader, AnObjectFindingIsPlacedOnItsScreenNotOnAScreenWhoseKeyLooksLikeItsPlace) {
    // The binder's place of the first error once read as text, screens.main_menu[0].name,
    // is also a screen key of this document.
    const content::ReadResult result =
        read_content(R"({"screens": {"main_menu": [{"name": "bad name!"}], "main_menu[0].name": []}})");
    // Two errors, one for the object's bad name and one for the strange screen key. Each has to
    // keep its own place and come in document order.
    ASSERT_EQ(result.diagnostics.size(), 2U) << paths_of(result.diagnostics);
    EXPECT_EQ(result.diagnostics[0].place.str(), "screens.main_menu[0].name");
    EXPECT_NE(result.diagnostics[0].message.find("'bad name!' must be 1 to 64"), std::string::npos);
    // A key that holds dots or brackets is shown quoted in brackets. That keeps this place
    // distinct from the path on the first diagnostic, whose characters are otherwise the same.
    EXPECT_EQ(result.diagnostics[1].place.str(), "screens[\"main_menu[0].name\"]");
    EXPECT_NE(result.diagnostics[1].message.find("is no screen name"), std::string::npos);
}

// `$schema` is an exception to the rule that unknown keys are errors, which the table shows with
// `version`. Its value still has to be a string, as the row with the number 3 shows.
TEST(Reader, ASchemaKeyIsAcceptedAndIgnored) {
    const content::ReadResult result = read_content(
        R"({"$schema": "https://example.org/content.schema.json", "screens": {"main_menu": [)" + exit_object + "]}}");
    EXPECT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
}

TEST(Reader, AFileReadInPiecesGivesWhatItsTextGives) {
    // A file is scanned and parsed a piece of 64 KiB at a time: characters, faults and NUL
    // bytes on either side of a piece's end are found where they are.
    const std::string label_start = R"({"screens": {"main_menu": [{"name": "exit", "components": [{"class": "Exit"}], "label": ")";
    std::string accents;
    while (label_start.size() + accents.size() < 70'000) accents += "\xC3\xA9\xE2\x82\xAC";
    // The loop adds 5 bytes at a time, é with two and € with three, until the text has at least
    // 70,000. With the closing part the document has 70,009 bytes: more than one piece of 65,536
    // but less than two, so there is just one boundary to test.
    const std::string whole = label_start + accents + R"("}]}})";
    // The offset of the first byte of the second piece. After the 89 bytes of the start, 65,447
    // bytes of accents come before it, 13,089 whole pairs and 2 bytes, so it falls on the first
    // byte of a €. The 0x80 put there follows a finished é and is therefore a continuation byte
    // with nothing to continue.
    const std::size_t boundary = 65'536;
    // The first row is the sound document and the others each damage it. Where a byte is put
    // inside, it replaces one, so the length and the offsets after it stay the same.
    std::vector<std::pair<std::string, std::string>> rows = {
        {"a document whose characters cross the end of a piece", whole},
        {"a syntax error after the first piece", whole.substr(0, whole.size() - 1) + "x"},
        {"a NUL after the first piece", whole.substr(0, boundary + 7) + std::string(1, '\0') + whole.substr(boundary + 8)},
        {"a lone continuation byte at the end of a piece", whole.substr(0, boundary) + "\x80" + whole.substr(boundary + 1)},
        {"a character cut short at the end of the file", whole + "\xE2\x82"},
    };
    const auto path = std::filesystem::temp_directory_path() / ("screens-" + std::to_string(::getpid()) + "-pieces.json");
    for (const auto& [what, text] : rows) {
        SCOPED_TRACE(what);
        // Opening the file for output empties it, so every row can use the same path. Binary mode
        // keeps the bytes as they are, which the comparison with the text in memory depends on.
        std::ofstream(path, std::ios::binary) << text;
        const content::ReadResult from_text = read_content(text);
        const content::ReadResult from_file = content::read_content_file(path.string());
        // The text read in one go is the measure: the file must give the same places and messages,
        // including the line and column in them.
        EXPECT_EQ(paths_of(from_file.diagnostics), paths_of(from_text.diagnostics));
        EXPECT_EQ(from_file.content.has_value(), from_text.content.has_value());
        // Agreement alone would also hold if both ways refused everything or accepted everything.
        // This pins the outcome: only the undamaged row loads.
        EXPECT_EQ(from_text.content.has_value(), text == whole) << paths_of(from_text.diagnostics);
    }
    std::filesystem::remove(path);
}

TEST(Reader, MissingOrUnreadableFileIsOneErrorNamingIt) {
    // The name needs no process id, as the test never creates this file.
    const std::string missing = (std::filesystem::temp_directory_path() / "screens-no-such-content.json").string();
    const content::ReadResult result = content::read_content_file(missing);
    EXPECT_FALSE(result.content.has_value());
    ASSERT_EQ(result.diagnostics.size(), 1U);
    EXPECT_NE(result.diagnostics[0].message.find(missing), std::string::npos);
    // The system's own wording for a missing file has to reach the message, next to the path.
    EXPECT_NE(result.diagnostics[0].message.find("No such file"), std::string::npos);

    // A directory is a separate case from a missing file: on Linux it can be opened for reading,
    // and it is the read that fails. The reader must report that failure rather than treat it as
    // an empty document.
    const content::ReadResult directory = content::read_content_file(std::filesystem::temp_directory_path().string());
    ASSERT_EQ(directory.diagnostics.size(), 1U);
    EXPECT_NE(directory.diagnostics[0].message.find("Is a directory"), std::string::npos);
}

TEST(Reader, FileLargerThanTheLimitIsRefusedWithItsSize) {
    const auto path = std::filesystem::temp_directory_path() / ("screens-" + std::to_string(::getpid()) + "-large-content.json");
    {
        // The stream lives in a block of its own, so it is flushed and closed before the file is
        // read.
        std::ofstream file(path, std::ios::binary);
        // 81 bytes of valid document and 16,777,216 spaces. Without the limit this would load, so
        // the size is the only reason for an error.
        file << menu(exit_object) << std::string(content::max_document_size, ' ');
    }
    const content::ReadResult result = content::read_content_file(path.string());
    // Removed before the assertions, so a failing ASSERT does not leave a file of 16 MiB behind.
    std::filesystem::remove(path);
    ASSERT_EQ(result.diagnostics.size(), 1U);
    EXPECT_NE(result.diagnostics[0].message.find("16 MiB"), std::string::npos);
    EXPECT_FALSE(result.content.has_value());
}

TEST(Reader, DefaultsAreFilledAndTheContentIsBound) {
    const content::ReadResult result = read_content(menu(
        exit_object + R"(, {"name": "ltr_00", "label": "Letters", "components": [{"class": "Loader_ltr_00"}], "activate": ["Loader_ltr_00.Load_ltr_00"]})"));
    // An ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
    const content::Content& loaded = *result.content;
    // The document gives no `start`, so this is the default filled in by the reader.
    EXPECT_EQ(loaded.start, "main_menu");
    const auto& objects = loaded.screens.at("main_menu").objects;
    ASSERT_EQ(objects.size(), 2U);
    // The object has no label, so its name is shown.
    EXPECT_EQ(content::shown_name(objects[0]), "exit");
    EXPECT_EQ(objects[1].label, "Letters");
    // Binding has tied the component to the class it names, and through it the `activate` entry
    // can be followed to its operation. Content that has been read needs no further step before it
    // is used.
    EXPECT_NE(objects[1].components[0].resolved, nullptr);
    EXPECT_NE(content::operation_of(objects[1], objects[1].activate[0]), nullptr);
}

TEST(Reader, DefaultContentSurvivesWriteAndRead) {
    // Nothing may be lost between the two steps: the content goes through `write_content` and
    // `read_content` and has to compare equal to the one it came from.
    const content::Content& original = content::default_content();
    const std::string text = content::write_content(original);
    const content::ReadResult result = read_content(text);
    ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
    EXPECT_TRUE(*result.content == original);
    // Defaults are left out of the file.
    for (const char* left_out : {"\"label\"", "\"children\"", "\"dontDestroy\"", "[]"}) {
        // The whole text is searched, so this also requires that the default content sets none of
        // these itself. A label or a child added there would fail here although the writer still
        // leaves defaults out.
        EXPECT_EQ(text.find(left_out), std::string::npos) << left_out;
    }
}

TEST(Reader, EverySettingSurvivesWriteAndRead) {
    content::Content original;
    // Not the default, so the writer has to write it. The screen of this name is added below,
    // because a start that is not one of the screens is refused on reading.
    original.start = "ltr_02";
    // The fields are name, label, components, activate and children. The quotes and the é in the
    // label check that the writer escapes what JSON needs escaped and keeps the rest.
    content::ObjectSpec keeper{"keeper", "Keep \"this\" \xC3\xA9", {}, {}, {}};
    // Whether a setting was given is kept apart from its value. That is what lets an empty
    // `onLongClick` list, as on the next component, be told from one that was left out.
    keeper.components.push_back({.class_name = "Loader_ltr_02",
                                 .on_long_click = {{"Loader_ltr_02", "Load_ltr_02"}},
                                 .has_on_long_click = true,
                                 .has_dont_destroy = true,
                                 .dont_destroy = true});
    keeper.components.push_back({.class_name = "Loader_ltr_01", .has_on_long_click = true}); // an empty list
    // Here `dontDestroy` is marked as given while its value stays at the default, the counterpart
    // of the first component. The object is an ordinary tap loader with an `activate` binding,
    // used as a child.
    content::ObjectSpec tapper{"love", "love", {{.class_name = "Loader_love_nato", .has_dont_destroy = true}},
                               {{"Loader_love_nato", "Load_love_nato"}}};
    // `edit()` gives access to the list of children for changing it; `tapper` is copied in. The
    // child has to be added before `keeper` itself is copied into the screen on the next line.
    keeper.children.edit().push_back(tapper);
    original.screens["ltr_02"].objects.push_back(keeper);
    // The subscript alone creates the entry, so this is a screen without any objects. It has to
    // come back as well, not vanish because it is empty.
    original.screens["love"];
    const content::ReadResult result = read_content(content::write_content(original));
    ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
    EXPECT_TRUE(*result.content == original) << content::write_content(*result.content);
}

} // namespace

namespace {

// Material is content too: a screen's title and an object's text, picture and alt text come
// back from a write and a read, in any script, and a screen without a title is written as the
// list it was.
TEST(Reader, MaterialSurvivesWriteAndRead) {
    content::Content original;
    // Inside this test the name hides the function `menu` that the other tests build documents
    // with.
    content::ScreenSpec& menu = original.screens["main_menu"];
    menu.title = "Welcome — Добро пожаловать";
    menu.objects.push_back(content::ObjectSpec{"exit", "", {{"Exit"}}});
    content::ObjectSpec text{"words", "", {}, {}, {}};
    // A text may hold line breaks and tabs, which are control characters that a label and an alt
    // text are refused for. The writer must escape them, as raw ones are not valid inside a JSON
    // string.
    text.material.edit().text = "مرحبا\n你好 👋\tand a tab";
    menu.objects.push_back(text);
    content::ObjectSpec picture{"lessons", "", {{"Loader_ltr_01", {{"Loader_ltr_01", "Load_ltr_01"}}, true}}};
    // The fields are text, picture and alt, so the empty first one means that this object shows no
    // text.
    picture.material = content::Material{"", "pictures/lessons.jpg", "Hills"};
    menu.objects.push_back(picture);
    content::ObjectSpec decoration{"line", "", {}, {}, {}};
    // The alt text is given and empty, which is not the same as no alt text at all. The check on
    // the group's child below depends on that difference.
    decoration.material = content::Material{"", "line.png", ""};
    content::ObjectSpec group{"group", "Where to go", {}, {}, std::vector<content::ObjectSpec>{decoration}};
    menu.objects.push_back(group);
    // The only screen here without a title, so it is the one that must be written as a plain list.
    original.screens["ltr_01"].objects.push_back(content::ObjectSpec{"back", "", {{"Back_to_main_menu"}}});

    const std::string written = content::write_content(original);
    const content::ReadResult result = read_content(written);
    ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
    EXPECT_TRUE(*result.content == original) << written;
    // These three look at the values themselves, so they would notice a lost title, text or alt
    // even if the comparison of whole contents passed over that field. The indices follow the
    // order of insertion: 1 is `words`, 3 is `group`.
    EXPECT_EQ(result.content->screens.at("main_menu").title, menu.title);
    EXPECT_EQ(result.content->screens.at("main_menu").objects[1].material->text, text.material->text);
    EXPECT_EQ(result.content->screens.at("main_menu").objects[3].children->at(0).material->alt, std::optional<std::string>(""));
    // The two forms of a screen are checked in the text, since the reader takes both and the round
    // trip could not tell which one was written.
    EXPECT_NE(written.find("\"ltr_01\": [\n"), std::string::npos) << "a screen without a title is a list: " << written;
    EXPECT_NE(written.find("\"main_menu\": {\n      \"title\": "), std::string::npos) << written;
    // Written again, the content is the same text.
    EXPECT_EQ(content::write_content(*result.content), written);
}

// What a control is called: its label, else its picture's words, else its name.
TEST(Reader, AControlIsCalledByItsLabelItsPicturesAltOrItsName) {
    // Each object leaves out one more source than the one before: `a` has label and alt, `b` only
    // the alt, `c` an empty alt, and `d` a text but neither label nor picture.
    const content::ReadResult result = read_content(menu(
        exit_object + R"(, {"name": "a", "label": "Letters", "picture": "p.png", "alt": "A picture"},)"
                      R"( {"name": "b", "picture": "p.png", "alt": "A picture"}, {"name": "c", "picture": "p.png", "alt": ""},)"
                      R"( {"name": "d", "text": "Words"})"));
    ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
    const auto& objects = result.content->screens.at("main_menu").objects;
    // The label wins over the alt for `a`. An empty alt counts as none, so `c` is called by its
    // name, and a text is not used as a name either, so `d` stays `d`.
    const std::vector<std::string> shown = {"exit", "Letters", "A picture", "c", "d"};
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(content::shown_name(objects[i]), shown[i]) << i;
}

// A screen may be written as an object; each of its faults is one error at its own place,
// and the places of its objects go through 'objects'.
TEST(Reader, AScreenWrittenAsAnObjectIsPlacedThroughItsObjects) {
    // Like `Fault`, but the place and the message are those of the first diagnostic.
    struct Case {
        const char* what;
        std::string document;
        std::string path;
        std::string message;
    };
    const std::string exit_screen = R"({"name": "exit", "components": [{"class": "Exit"}]})";
    // A screen written as a list has places such as `main_menu[1]`, one written as an object
    // `main_menu.objects[1]`. The row with the class 'Nope' checks this for an error of the
    // binder, the others mostly for errors of the format. The rows that use `menu` keep the list
    // form and test the keys of an object's material.
    const std::vector<Case> cases = {
        {"title not a string", R"({"screens": {"main_menu": {"title": 5, "objects": []}}})", "screens.main_menu.title",
         "the title must be a string, not the number 5"},
        {"title a list", R"({"screens": {"main_menu": {"title": ["x"], "objects": []}}})", "screens.main_menu.title",
         "the title must be a string, not a list"},
        {"objects not a list", R"({"screens": {"main_menu": {"objects": {}}}})", "screens.main_menu.objects",
         "'objects' must be a list, not an object"},
        {"a fault inside", R"({"screens": {"main_menu": {"title": "T", "objects": [)" + exit_screen + R"(, {"name": 1}]}}})",
         "screens.main_menu.objects[1].name", "the object name must be a string, not the number 1"},
        {"a class inside", R"({"screens": {"main_menu": {"objects": [{"name": "x", "components": [{"class": "Nope"}]}]}}})",
         "screens.main_menu.objects[0].components[0].class", "no component class is named 'Nope'"},
        {"text empty", menu(exit_screen + R"(, {"name": "t", "text": ""})"), "screens.main_menu[1].text",
         "the text is empty; leave it out when the object shows no text"},
        {"picture not a string", menu(exit_screen + R"(, {"name": "p", "picture": true})"), "screens.main_menu[1].picture",
         "the picture must be a string, not true"},
        {"alt with a line break", menu(exit_screen + R"(, {"name": "p", "picture": "a.png", "alt": "a\nb"})"),
         "screens.main_menu[1].alt", "contains the control character 0x0A"},
        {"title twice", R"({"screens": {"main_menu": {"title": "a", "title": "b", "objects": []}}})",
         "screens.main_menu.title", "the key 'title' is given twice in one object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const content::ReadResult result = read_content(c.document);
        EXPECT_FALSE(result.content.has_value());
        // Needed before `front()`. The number of diagnostics is not compared here, as it is in the
        // first table.
        ASSERT_FALSE(result.diagnostics.empty());
        EXPECT_EQ(result.diagnostics.front().place.str(), c.path) << paths_of(result.diagnostics);
        EXPECT_NE(result.diagnostics.front().message.find(c.message), std::string::npos) << result.diagnostics.front().message;
    }
    // A title alone, and an empty object, are screens with no objects.
    for (const char* empty : {R"({"title": "Nothing here"})", "{}"}) {
        SCOPED_TRACE(empty);
        // `start` has to name the screen, because without it the content would start at
        // `main_menu`, which this document does not have, and that error would hide what is
        // tested.
        const content::ReadResult result = read_content(R"({"start": "ltr_01", "screens": {"ltr_01": )" + std::string(empty) + "}}");
        ASSERT_TRUE(result.content.has_value()) << paths_of(result.diagnostics);
        // Leaving out `objects` is no error: it gives a screen with an empty list.
        EXPECT_TRUE(result.content->screens.at("ltr_01").objects.empty());
    }
}

} // namespace
