// Comparing traces: when two are the same, where they first differ, and the difference as
// diff -u prints it, bounded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/play/compare.hpp"

namespace {

using app::play::compare_traces;

struct Compared {
    app::play::TraceComparison result;
    std::string text;
};

Compared compare(std::string_view golden, std::string_view run) {
    std::ostringstream out;
    Compared compared;
    compared.result = compare_traces(golden, run, "golden.trace", out);
    compared.text = out.str();
    return compared;
}

TEST(CompareTraces, SameWhateverTheLineEnds) {
    const struct {
        const char* what;
        const char* golden;
        const char* run;
    } rows[] = {
        {"identical", "0 screen main_menu\n1 open info\n", "0 screen main_menu\n1 open info\n"},
        {"both empty", "", ""},
        {"CRLF in the kept file", "0 screen main_menu\r\n1 open info\r\n", "0 screen main_menu\n1 open info\n"},
        {"no last newline", "0 screen main_menu\n1 open info", "0 screen main_menu\n1 open info\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Compared compared = compare(row.golden, row.run);
        EXPECT_TRUE(compared.result.same);
        EXPECT_EQ(compared.result.first, 0U);
        EXPECT_EQ(compared.text, "");
    }
}

// The first different line with its number in both, then the hunks with three lines of
// context, deletions before additions.
TEST(CompareTraces, FirstDifferenceAndHunks) {
    const struct {
        const char* what;
        const char* golden;
        const char* run;
        std::size_t first;
        const char* printed;
    } rows[] = {
        {"a changed line", "a\nb\nc\nd\ne\nf\ng\nh\n", "a\nb\nc\nd\nE\nf\ng\nh\n", 5,
         "The trace differs from 'golden.trace' first at line 5:\n"
         "  golden.trace:5: e\n"
         "  this run:5: E\n"
         "--- golden.trace\n+++ this run\n"
         "@@ -2,7 +2,7 @@\n b\n c\n d\n-e\n+E\n f\n g\n h\n"
         "'golden.trace' has 8 lines, this run's trace 8.\n"},
        {"a line more in the run", "a\nb\n", "a\nb\nc\n", 3,
         "The trace differs from 'golden.trace' first at line 3:\n"
         "  golden.trace:3: (none: it ends after line 2)\n"
         "  this run:3: c\n"
         "--- golden.trace\n+++ this run\n"
         "@@ -1,2 +1,3 @@\n a\n b\n+c\n"
         "'golden.trace' has 2 lines, this run's trace 3.\n"},
        {"a line gone, the rest in step", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "1\n2\n4\n5\n6\n7\n8\n9\n10\n", 3,
         "The trace differs from 'golden.trace' first at line 3:\n"
         "  golden.trace:3: 3\n"
         "  this run:3: 4\n"
         "--- golden.trace\n+++ this run\n"
         "@@ -1,6 +1,5 @@\n 1\n 2\n-3\n 4\n 5\n 6\n"
         "'golden.trace' has 10 lines, this run's trace 9.\n"},
        {"an empty run", "a\n", "", 1,
         "The trace differs from 'golden.trace' first at line 1:\n"
         "  golden.trace:1: a\n"
         "  this run:1: (none: it ends after line 0)\n"
         "--- golden.trace\n+++ this run\n"
         "@@ -1 +0,0 @@\n-a\n"
         "'golden.trace' has 1 line, this run's trace 0.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Compared compared = compare(row.golden, row.run);
        EXPECT_FALSE(compared.result.same);
        EXPECT_EQ(compared.result.first, row.first);
        EXPECT_EQ(compared.text, row.printed);
    }
}

// Changes far apart are hunks of their own; past the bound they are counted, not printed.
TEST(CompareTraces, ManyDifferencesAreBounded) {
    std::string golden;
    std::string run;
    const std::size_t places = app::play::shown_hunks + 5;
    for (std::size_t i = 0; i < places * 10; ++i) {
        golden += std::to_string(i) + " open x\n";
        run += std::to_string(i) + (i % 10 == 5 ? " open y\n" : " open x\n");
    }
    const Compared compared = compare(golden, run);
    EXPECT_EQ(compared.result.first, 6U);
    std::size_t hunks = 0;
    for (std::size_t at = compared.text.find("\n@@ "); at != std::string::npos; at = compared.text.find("\n@@ ", at + 1)) ++hunks;
    EXPECT_EQ(hunks, app::play::shown_hunks);
    EXPECT_NE(compared.text.find("\n5 more places differ (10 lines), not shown.\n"), std::string::npos) << compared.text;
}

// Traces that differ all through stay quick: only the beginning is diffed, and it says so.
TEST(CompareTraces, DifferentAllThroughIsComparedInPart) {
    std::string golden;
    std::string run;
    for (std::size_t i = 0; i < 200000; ++i) {
        golden += std::to_string(i) + " a\n";
        run += std::to_string(i) + " b\n";
    }
    const Compared compared = compare(golden, run);
    EXPECT_EQ(compared.result.first, 1U);
    EXPECT_EQ(compared.result.expected_lines, 200000U);
    EXPECT_NE(compared.text.find("only the first of them were compared in detail"), std::string::npos);
    EXPECT_NE(compared.text.find("@@ -1"), std::string::npos);
}

} // namespace
