// The screen catalogue: its edge cases, exact membership, and agreement with a plain search.
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "navigation/catalogue.hpp"

namespace screens_test {
namespace {

using navigation::LoaderFamily;
using navigation::ScreenEntry;
using navigation::ScreenSection;
using namespace std::string_literals;

/// The reference: a plain walk over the whole table.
const ScreenEntry* linear_find(std::string_view text) {
    // Walks by reference, so the address returned is that of the table's own element, which the
    // agreement test compares with the one from lookup.
    for (const ScreenEntry& e : navigation::all_screens()) {
        if (e.name == text) return &e;
    }
    return nullptr;
}

// Splits at each underscore: ltr_25_11_00 gives ltr, 25, 11 and 00, and a name without one gives a
// single group. The groups are views into name, so its text must outlive them.
std::vector<std::string_view> groups_of(std::string_view name) {
    std::vector<std::string_view> groups;
    for (const auto group : std::views::split(name, '_'))
        groups.emplace_back(group.begin(), group.end());
    return groups;
}

TEST(Catalogue, EdgeCases) {
    // Describes the entry expected for a member. In rows for non-members the defaults merely fill
    // the fields, since the loop moves on before it compares them.
    struct Row {
        std::string_view text;
        bool member;
        ScreenSection section = ScreenSection::side;
        // In these rows the level is the number of groups, so lts has 1 and ltr_25_11 has 3. Names
        // of the side section have none, even info_ltr with its two groups.
        std::optional<std::uint8_t> level = std::nullopt;
        LoaderFamily family = LoaderFamily::tap;
    };
    // Being the beginning of a name does not make a text a name: ltr_04_00_00 is a member, ltr_04
    // and ltr_04_00 are not. Nor can the family be told from the section, as ltr_00 is tap beside
    // ltr_01 with hold. The last four rows are names of link loaders, which open no screen.
    const Row rows[] = {
        {"ltr_04", false},
        {"ltr_04_00_00", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_04_00", false},
        {"ltr_01_00", false},
        {"ltr_01_00_00", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_01_00_80", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_11", false},
        {"ltr_32", false},
        {"ltr_00_01", false},
        {"ltr", false},
        {"lts", true, ScreenSection::lts, 1, LoaderFamily::tap},
        {"ltr_00", true, ScreenSection::ltr, 2, LoaderFamily::tap},
        {"ltr_01", true, ScreenSection::ltr, 2, LoaderFamily::hold},
        {"ltr_02", true, ScreenSection::ltr, 2, LoaderFamily::hold},
        {"info_ltr", true, ScreenSection::side, std::nullopt, LoaderFamily::tap},
        {"love_nato", true, ScreenSection::side, std::nullopt, LoaderFamily::tap},
        {"ltr_33_00_80", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_25_11", true, ScreenSection::ltr, 3, LoaderFamily::hold},
        {"ltr_25_11_00", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_25_11_01", true, ScreenSection::ltr, 4, LoaderFamily::hold},
        {"ltr_25_10", false},
        {"ltr_34", false},
        {"lts_voc_act_y", true, ScreenSection::lts, 4, LoaderFamily::tap},
        {"lts_voc_act_x", false},
        {"lts_voc_act_z", false},
        {"lts_btb_num_100000", true, ScreenSection::lts, 4, LoaderFamily::tap},
        {"lts_btb_num_1000", false},
        {"lts_btb_num_0", true, ScreenSection::lts, 4, LoaderFamily::tap},
        {"lts_btb_time_timesection", true, ScreenSection::lts, 4, LoaderFamily::tap},
        {"lts_btb_con_whever", true, ScreenSection::lts, 4, LoaderFamily::tap},
        {"lts_btb_con_whenever", false},
        {"LTR_01", false},
        {"Lts", false},
        {"Main_menu", false},
        {" lts", false},
        {"lts ", false},
        {" main_menu ", false},
        {"devemail", false},
        {"devfb", false},
        {"pellorin", false},
        {"tavik", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(navigation::contains(row.text), row.member);
        const ScreenEntry* e = navigation::lookup(row.text);
        // Ends the test if lookup disagrees with the row, so a missing entry is not read below. A
        // non-member passes here with null and is skipped by the next line.
        ASSERT_EQ(e != nullptr, row.member);
        if (e == nullptr) continue;
        EXPECT_EQ(e->name, row.text);
        EXPECT_EQ(e->section, row.section);
        EXPECT_EQ(e->level, row.level);
        EXPECT_EQ(e->family, row.family);
        // Both names derive from the screen's name: ltr_01 must give Loader_ltr_01 and
        // Load_ltr_01.
        EXPECT_EQ(e->loader_class, "Loader_" + std::string(row.text));
        EXPECT_EQ(e->operation, "Load_" + std::string(row.text));
    }
}

TEST(Catalogue, SeventeenNamesBelowLtr0100) {
    std::vector<std::string_view> below;
    for (const ScreenEntry& e : navigation::all_screens()) {
        if (e.name.starts_with("ltr_01_00_")) below.push_back(e.name);
    }
    // Must be an assertion, because front and back of an empty vector are undefined.
    ASSERT_EQ(below.size(), 17U);
    // The vector keeps the order of the table, so these two lines also fix which name comes first
    // and last there.
    EXPECT_EQ(below.front(), "ltr_01_00_00");
    EXPECT_EQ(below.back(), "ltr_01_00_80");
}

TEST(Catalogue, LargestGroupsAndForbiddenGroups) {
    int largest_nn = 0;
    int largest_mm = 0;
    int largest_kk = 0;
    for (const ScreenEntry& e : navigation::all_screens()) {
        // Must come before any call of number, since std::stoi throws on a group without digits
        // such as voc.
        if (e.section != ScreenSection::ltr) continue;
        const auto groups = groups_of(e.name);
        // The group at i must exist, so callers check the size for i above 1. For ltr_25_11_01 the
        // indices 1, 2 and 3 give 25, 11 and 1.
        const auto number = [&](std::size_t i) { return std::stoi(std::string(groups[i])); };
        largest_nn = std::max(largest_nn, number(1));
        // Compares text and not numbers, so the two-digit spelling counts.
        EXPECT_FALSE(groups[1] == "11" || groups[1] == "13" || groups[1] == "14" || groups[1] == "15" ||
                     groups[1] == "32")
            << e.name;
        if (groups[1] == "04") {
            EXPECT_EQ(e.name, "ltr_04_00_00");
        }
        EXPECT_FALSE(groups[1] == "00" && groups.size() > 2) << "nothing below ltr_00: " << e.name;
        if (groups.size() >= 3) {
            largest_mm = std::max(largest_mm, number(2));
            EXPECT_NE(groups[2], "10") << e.name;
            if (groups.size() == 3) {
                // 00 may stand third only if a fourth group follows, as in ltr_01_00_00.
                EXPECT_NE(groups[2], "00") << "no name has the form ltr_NN_00: " << e.name;
            }
        }
        if (groups.size() == 4) largest_kk = std::max(largest_kk, number(3));
    }
    EXPECT_EQ(largest_nn, 33);
    EXPECT_EQ(largest_mm, 11);
    EXPECT_EQ(largest_kk, 80);
}

TEST(Catalogue, LongestShortestAndWhenever) {
    const auto names = navigation::all_screens();
    const auto by_size = [](const ScreenEntry& a, const ScreenEntry& b) {
        return a.name.size() < b.name.size();
    };
    const auto [shortest, longest] = std::ranges::minmax_element(names, by_size);
    EXPECT_EQ(shortest->name, "lts");
    EXPECT_EQ(longest->name, "lts_btb_time_timesection");
    // The groups have 3, 3, 4 and 11 characters, and three underscores make it 24.
    EXPECT_EQ(longest->name.size(), 24U);
    // On a tie minmax_element returns the last of the largest, so the count is needed to show that
    // no other name is as long.
    EXPECT_EQ(std::ranges::count_if(names, [&](const ScreenEntry& e) { return e.name.size() == 24; }), 1);
    EXPECT_EQ(std::ranges::count_if(names, [](const ScreenEntry& e) { return e.name == "lts"; }), 1);
    EXPECT_TRUE(
        std::ranges::none_of(names, [](const ScreenEntry& e) { return e.name.ends_with("_whenever"); }));
}

// Every name, and a few hundred thousand texts near the names, agree with a plain search.
TEST(Catalogue, MembershipAndLookupAgreeWithAPlainSearch) {
    for (const ScreenEntry& e : navigation::all_screens()) {
        EXPECT_EQ(navigation::lookup(e.name), linear_find(e.name)) << e.name;
        // Compares addresses, so an id must lead back to the very element that carries it and not
        // to an equal copy.
        EXPECT_EQ(&navigation::entry(e.id), &e) << e.name;
        // A copy, so that nothing depends on the address of the table's own text.
        const std::string copy(e.name);
        // As this holds for each entry, no two entries can share a name: one text cannot lead to
        // two addresses.
        EXPECT_EQ(navigation::lookup(copy), &e) << e.name;
    }

    // Gives the expected answer for the altered texts by one hash lookup each, without a walk over
    // the table. The views stay good because the table outlives the set.
    std::unordered_set<std::string_view> names;
    for (const ScreenEntry& e : navigation::all_screens())
        names.insert(e.name);
    std::size_t checked = 0;
    std::size_t wrong = 0;
    // Looks up whether the text is a member and does not assume that it isn't, because an altered
    // name can be another name: cutting ltr_01_00_00 short yields ltr_01.
    const auto check = [&](const std::string& text) {
        ++checked;
        const bool member = names.contains(text);
        const ScreenEntry* found = navigation::lookup(text);
        // Catches three kinds of error: contains is wrong, lookup is wrong about membership, or
        // lookup returns the entry of a different name.
        if (navigation::contains(text) != member || (found != nullptr) != member ||
            (found != nullptr && found->name != text)) {
            // Prints the first 20 errors and goes on counting, so the total at the end is
            // complete.
            if (++wrong <= 20)
                ADD_FAILURE() << "wrong answer for \"" << text << "\" (" << text.size() << " bytes)";
        }
    };
    // The s suffix makes the first part a std::string; without it, adding a char would move a
    // pointer. The null byte is added as a char because a C string would end at it.
    const std::string replacements = "aAzZ09_ \t\n"s + '\0' + "\x7f\x80\xc3\xff";
    // A name of n bytes gives 33n + 16 texts: n prefixes, n shortenings, 15 replacements and 15
    // insertions at each position, n upper-case forms, and 16 additions around the whole. For lts
    // that is 115.
    for (const ScreenEntry& e : navigation::all_screens()) {
        const std::string name(e.name);
        for (std::size_t n = 0; n < name.size(); ++n)
            check(name.substr(0, n)); // every prefix
        for (std::size_t i = 0; i < name.size(); ++i) {
            check(name.substr(0, i) + name.substr(i + 1)); // one byte less
            for (char c : replacements) {
                std::string changed = name;
                changed[i] = c;
                check(changed);
                // Inserts before position i, so the end of the name is not reached here; the
                // additions after this loop cover it.
                check(name.substr(0, i) + c + name.substr(i)); // one byte more
            }
            std::string upper = name;
            // The cast is needed because toupper is undefined for negative values other than EOF.
            // Digits and underscores stay as they are, so the unchanged name is checked too.
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
            check(upper);
        }
        for (const char* around : {" ", "\t", "_", "0", "a", "\r\n"}) {
            check(around + name);
            check(name + around);
        }
        // A lookup that stopped at a null byte would take this text for the name itself.
        check(name + '\0');
        check(std::string(1, '\0') + name);
        check(name + std::string(1, '\0') + "x");
        check(name + name);
    }
    check("");
    check(std::string(100000, 'a'));
    check(std::string(100000, '\0'));
    // One byte longer than the longest name, so it lies just past the greatest valid length.
    check("lts_btb_time_timesection_");
    check("\xe2\x84\x93ts"); // a look-alike of "lts" outside ASCII
    // Guards against an empty table, with which the loops would do nothing and wrong would stay 0.
    EXPECT_GT(checked, 100000U);
    EXPECT_EQ(wrong, 0U) << "of " << checked << " texts";
}

} // namespace
} // namespace screens_test
