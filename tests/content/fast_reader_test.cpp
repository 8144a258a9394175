// The fast reader against the parser: for every text, whole or in pieces, the same content,
// findings and stop where it takes the text, and the parser's where it gives up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "content/reader.hpp"
#include "fuzz/properties.hpp"

namespace {

using content::ReadResult;

/// A document whose main_menu holds the given objects (JSON text).
std::string menu(const std::string& objects) { return R"({"screens": {"main_menu": [)" + objects + "]}}"; }
/// A menu with one exit control labelled with the given JSON string body.
std::string labelled(const std::string& label) {
    // The body is spliced in as it stands, with no escaping, so a backslash sequence, a raw tab or
    // a broken byte in a row reaches the reader unchanged.
    return menu(R"({"name": "exit", "label": ")" + label + R"(", "components": [{"class": "Exit"}]})");
}
/// A menu whose exit component's dontDestroy is the given JSON value.
std::string setting(const std::string& value) {
    // The value goes in without quotes, which lets a row put a malformed token such as 01 or tru
    // exactly where a JSON value belongs.
    return menu(R"({"name": "exit", "components": [{"class": "Exit", "dontDestroy": )" + value + "}]}");
}
// Rows below put bytes before or after this document. The first row requires the fast reader to
// take it alone, so a refusal in those rows comes from the added bytes.
const std::string sound = menu(R"({"name": "exit", "label": "Exit", "components": [{"class": "Exit"}]})");

// Flattens a result so that one string comparison covers the findings, their order, the stop and
// whether a content came out. It does not look inside the content, so a test that cares about the
// content's values has to compare them itself.
std::string printed(const ReadResult& read) {
    std::string lines;
    for (const content::Diagnostic& d : read.diagnostics) lines += content::format(d, "doc") + '\n';
    return lines + (read.stopped ? "(stopped)\n" : "") + (read.content ? "(content)\n" : "");
}

// An empty optional means that the fast reader gave up on the text, which is different from
// reading it and reporting errors. The default piece of 0 is the reading that the pieced ones are
// measured against.
std::optional<ReadResult> fast(std::string_view text, std::size_t piece = 0) {
    return content::detail::read_content_fast(text, content::class_registry(), content::default_max_errors, piece);
}
// Takes the same registry and the same error limit as fast() above, so a difference between the
// two results can come only from the reading.
ReadResult parsed(std::string_view text) {
    return content::detail::read_content_parsed(text, content::class_registry(), content::default_max_errors);
}

/// What holds for every text: the fast reader agrees with the parser wherever it takes the
/// text, in pieces of any size, and read_content gives what the parser gives.
void expect_agreement(const std::string& text) {
    // Small pieces make the cuts fall inside tokens. An escaped surrogate pair is twelve bytes
    // long, so each size from 1 to 8 must cut it somewhere, wherever it begins in the text.
    for (const std::size_t piece : {0U, 1U, 2U, 3U, 5U, 8U, 13U, 64U}) {
        // A verdict that holds nothing means agreement. The streamed *broken is evaluated only
        // when the expectation fails, which is when there is a text to read.
        const screens_fuzz::Verdict broken = screens_fuzz::fast_read_agrees(text, piece);
        EXPECT_FALSE(broken) << "in pieces of " << piece << ": " << *broken;
        // Giving up has to depend on the text alone. If a piece size changed the answer, the same
        // document could take a different path depending on where its bytes were cut.
        EXPECT_EQ(fast(text, piece).has_value(), fast(text).has_value()) << "in pieces of " << piece;
    }
    // Runs for refused texts too: there read_content has to give the parser's own findings, so the
    // fast reader's giving up must leave no trace in the result.
    EXPECT_EQ(printed(content::read_content(text)), printed(parsed(text)));
}

struct Case {
    const char* what;
    // A std::string and not a C string, because some rows hold a NUL byte. A literal with a NUL
    // inside needs its length given, as in the row of 17 bytes; without it the text would end at
    // the NUL.
    std::string text;
    bool taken; ///< the fast reader reads it (else it gives up, and the parser says why)
};

TEST(FastReader, AgreesWithTheParserOnEveryKindOfToken) {
    // Builds 120 objects, o0 to o119, each with a key x beside its name; the first gets no comma
    // before it. The last three rows use them. In the last two the fault stands after the whole
    // list and the reader must still give up, so reaching the error limit cannot end the scan of
    // the text.
    std::string many_errors;
    for (int i = 0; i < 120; ++i) many_errors += (i == 0 ? "" : ",") + std::string(R"({"name": "o)") + std::to_string(i) + R"(", "x": 1})";
    // A row that is not taken need not be bad JSON: -1.5e-3 and 1E2 are valid numbers, yet they
    // are left to the parser. Integers are taken up to 18 digits, which always fit in 64 signed
    // bits, while nineteen nines do not. For nesting, the document around the brackets already
    // opens four containers (root, screens, main_menu, the object), so 60 more reach depth 64,
    // which is taken, and 61 reach 65, which is not.
    const std::vector<Case> cases = {
        {"a sound document", sound, true},
        // strings
        {"every short escape", labelled(R"(\"\\\/\b\f\n\r\t)"), true},
        {"a quote and a slash only", labelled(R"(say \"hi\" \/ bye)"), true},
        {"a surrogate pair", labelled(R"(\uD83D\uDE00)"), true},
        {"a surrogate pair in lower case", labelled(R"(\ud83d\ude00)"), true},
        {"escapes of two and three bytes", labelled(R"(caf\u00e9 \u20AC \u00E9)"), true},
        {"a lone high surrogate", labelled(R"(\uD83D)"), false},
        {"a lone high surrogate before a letter", labelled(R"(\uD83Dx)"), false},
        {"a high surrogate before another escape", labelled(R"(\uD83D\u0041)"), false},
        {"a lone low surrogate", labelled(R"(\uDE00)"), false},
        {"\\u0000 in a string", labelled(R"(a\u0000b)"), true},
        {"\\u0000 in a key", menu(R"({"name": "exit", "a\u0000b": 1})"), true},
        {"an escaped control character", labelled(R"(\u001B[31m)"), true},
        {"an unknown escape", labelled(R"(\x41)"), false},
        {"a \\u with a bad digit", labelled(R"(\u12G4)"), false},
        {"a raw tab in a string", labelled("a\tb"), false},
        {"a raw line break in a string", labelled("a\nb"), false},
        {"DEL in a string", labelled("a\x7F" "b"), true},
        {"a C1 control in a string", labelled("a\xC2\x85" "b"), true},
        {"characters of two, three and four bytes", labelled("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), true},
        {"a long string", labelled(std::string(200, 'x')), true},
        {"an empty key", menu(R"({"": 1, "name": "exit"})"), true},
        // numbers
        {"-0", setting("-0"), true},
        {"an integer", setting("123"), true},
        {"an integer of 18 digits", setting("-999999999999999999"), true},
        {"an integer of 19 digits", setting("9999999999999999999"), false},
        {"an integer past 64 bits", setting("18446744073709551616"), false},
        {"1e400", setting("1e400"), false},
        {"-1.5e-3", setting("-1.5e-3"), false},
        {"1E2", setting("1E2"), false},
        {"a leading zero", setting("01"), false},
        {"1.", setting("1."), false},
        {"a minus alone", setting("-"), false},
        {"a number and a letter", setting("1x"), false},
        // words
        {"true", setting("true"), true},
        {"false", setting("false"), true},
        {"null", setting("null"), true},
        {"a word cut short", setting("tru"), false},
        {"a word run on", setting("truex"), false},
        {"a word misspelt", setting("nul1"), false},
        {"a word in capitals", setting("True"), false},
        // white space, and what stands around the document
        {"white space of every kind", "\t\r\n {\n\t\"screens\"\r\n:\t{ \"main_menu\" : [ ] } \r\n}\n\t ", true},
        {"a form feed is no white space", "{\"screens\": {\f\"main_menu\": []}}", false},
        {"a byte order mark at the start", "\xEF\xBB\xBF" + sound, true},
        {"a byte order mark cut short", "\xEF\xBB" + sound, false},
        {"a byte order mark after white space", " \xEF\xBB\xBF" + sound, false},
        {"text after the document", sound + " x", false},
        {"a second document", sound + " {}", false},
        {"a comma after the document", sound + ",", false},
        {"an empty input", "", false},
        {"white space alone", " \n", false},
        {"a top level that is a list", "[]", true},
        {"a top level that is a string", "\"screens\"", true},
        {"a top level that is a number", "7", true},
        {"a trailing comma in a list", menu(R"({"name": "exit"},)"), false},
        {"a trailing comma in an object", menu(R"({"name": "exit",})"), false},
        {"a missing colon", menu(R"({"name" "exit"})"), false},
        {"a key that is no string", menu(R"({name: "exit"})"), false},
        {"a bracket that closes the wrong container", menu(R"({"name": "exit"])"), false},
        {"a close with nothing open", "}", false},
        // bytes
        {"a NUL byte inside the document", menu(std::string("{\"name\": \"ex\0it\"}", 17)), false},
        {"a NUL byte after the document", sound + std::string(1, '\0'), false},
        {"a NUL byte at the start", std::string(1, '\0') + sound, false},
        {"invalid UTF-8 in a string: a lone lead", labelled("a\xC3" "b"), false},
        {"invalid UTF-8 in a string: a continuation", labelled("a\x80" "b"), false},
        {"invalid UTF-8 in a string: overlong", labelled("\xC0\xAF"), false},
        {"invalid UTF-8 in a string: overlong of three", labelled("\xE0\x80\xAF"), false},
        {"invalid UTF-8 in a string: a surrogate", labelled("\xED\xA0\x80"), false},
        {"invalid UTF-8 in a string: past U+10FFFF", labelled("\xF4\x90\x80\x80"), false},
        {"invalid UTF-8 in a string: 0xFF", labelled("\xFF"), false},
        {"a character cut short at the end", sound + "\xE2\x82", false},
        {"a character outside strings", "{\"screens\": \xC3\xA9}", false},
        // nesting
        {"nesting at the limit", menu(R"({"name": "exit", "children": )" + std::string(60, '[') + std::string(60, ']') + "}"), true},
        {"nesting past the limit", menu(R"({"name": "exit", "children": )" + std::string(61, '[') + std::string(61, ']') + "}"), false},
        {"brackets in strings are no nesting", labelled(std::string(70, '[') + std::string(70, '{')), true},
        // what the builder makes of it
        {"keys given twice", menu(R"({"name": "exit", "name": "again", "label": "x", "label": 2})"), true},
        {"unknown keys and wrong types", menu(R"({"nam": "exit", "label": ["x", {"y": null}], "components": 5})"), true},
        {"a binding and a class the registry lacks", menu(R"({"name": "a", "components": [{"class": "Nope"}], "activate": ["Nope.Go", "bad"]})"), true},
        {"more errors than the limit", menu(many_errors), true},
        {"more errors than the limit, then a syntax error", menu(many_errors) + "x", false},
        {"more errors than the limit, then invalid UTF-8", menu(many_errors) + "\"\xFF\"", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        expect_agreement(row.text);
        // Agreement alone would also hold for a reader that gave up on every text, so each row
        // fixes which way it must go. On a mismatch the parser's findings are printed to show what
        // it made of the text.
        EXPECT_EQ(fast(row.text).has_value(), row.taken) << printed(parsed(row.text));
    }
}

TEST(FastReader, GivesUpOnEveryDocumentCutShortAndAgreesOnEach) {
    // Every prefix of a document that holds every kind of token ends inside one of them.
    const std::string whole = "\xEF\xBB\xBF" + menu(R"({"name": "exit", "label": "caf\u00e9 \uD83D\uDE00 \n )"
                                                    "\xC3\xA9\xF0\x9F\x98\x80"
                                                    R"(", "components": [{"class": "Exit", "dontDestroy": true}],)"
                                                    R"( "x": [null, false, -12, {}, []]})");
    // The whole document must be taken first. Otherwise the refusals below could come from
    // something in the document itself and would say nothing about the cuts.
    ASSERT_TRUE(fast(whole).has_value()) << printed(parsed(whole));
    // Runs from the empty text to the document without its final brace, and leaves out the whole.
    // Lengths 1 and 2 end inside the byte order mark, and length 3 is the mark alone.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
        const std::string cut = whole.substr(0, length);
        EXPECT_FALSE(fast(cut).has_value());
        expect_agreement(cut);
    }
}

TEST(FastReader, AFileReadInPiecesGivesWhatItsTextGives) {
    // The file is read 64 KiB at a time: a piece ends inside a string, an escape, a character
    // of each length and a word; each reads as the whole text does, by the fast reader.
    const std::size_t boundary = 65'536;
    // The label is the last member, so the padding and the bytes under test sit in one string, and
    // the same short ending closes every row's document.
    const std::string start = R"({"screens": {"main_menu": [{"name": "exit", "components": [{"class": "Exit"}], "label": ")";
    struct Row {
        const char* what;
        std::string middle; ///< the label's text, from just before the boundary
        std::size_t before; ///< how many of its bytes come before the boundary
    };
    // The split falls where a reader has to remember what it was doing. In the short escape the
    // backslash ends one piece and the quote begins the next; if the state were lost, that quote
    // would end the string. In the surrogate pair, 7 leaves the first escape and the second one's
    // backslash before the boundary.
    const std::vector<Row> rows = {
        {"a plain string", "abcdef", 3},
        {"a short escape", R"(\")", 1},
        {"a \\u escape", R"(\u00e9)", 3},
        {"a surrogate pair", R"(\uD83D\uDE00)", 7},
        {"a character of two bytes", "\xC3\xA9", 1},
        {"a character of three bytes", "\xE2\x82\xAC", 2},
        {"a character of four bytes", "\xF0\x9F\x98\x80", 3},
    };
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's file. Each row overwrites the same path.
    const auto path = std::filesystem::temp_directory_path() / ("screens-" + std::to_string(::getpid()) + "-fast.json");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Start, padding and the first row.before bytes of the middle add up to exactly 65536, so
        // the boundary falls right after those bytes. The start and row.before together must stay
        // below the boundary, or the unsigned subtraction would wrap round.
        const std::string padding(boundary - start.size() - row.before, 'x');
        const std::string text = start + padding + row.middle + R"("}]}})";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back. Binary mode keeps the byte count as computed.
        std::ofstream(path, std::ios::binary) << text;
        // The file's result does not tell which reader produced it, so the same cut is first made
        // in memory, where giving up would show.
        const std::optional<ReadResult> by_pieces = fast(text, boundary);
        ASSERT_TRUE(by_pieces.has_value());
        ASSERT_TRUE(by_pieces->content.has_value()) << printed(*by_pieces);
        const ReadResult from_file = content::read_content_file(path.string());
        const ReadResult whole = parsed(text);
        EXPECT_EQ(printed(from_file), printed(whole));
        // Both contents are dereferenced below, so the test has to end here if either is empty.
        ASSERT_TRUE(from_file.content && whole.content);
        EXPECT_TRUE(*from_file.content == *whole.content);
        EXPECT_EQ(from_file.content->screens.at("main_menu").objects.at(0).label, whole.content->screens.at("main_menu").objects.at(0).label);
    }
    // And a word cut by the piece: "false" across the boundary.
    const std::string word_start = R"({"screens": {"main_menu": [{"name": "exit", "label": ")";
    const std::string head = R"(", "components": [{"class": "Exit", "dontDestroy": )";
    // The 2 leaves room for the first letters of the word: label, padding and head end at byte
    // 65534, "fa" fills the piece, and "lse" opens the next one.
    const std::string text = word_start + std::string(boundary - word_start.size() - head.size() - 2, 'y') + head + "false}]}]}}";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(fast(text, boundary).has_value());
    EXPECT_EQ(printed(content::read_content_file(path.string())), printed(parsed(text)));
    std::filesystem::remove(path);
}

} // namespace
