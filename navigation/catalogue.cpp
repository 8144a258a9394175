// The catalogue's rules, checked at compile time: a wrong row in screens.def stops the build.
#include "navigation/catalogue.hpp"

namespace navigation {
namespace {

using detail::entries;

// Proves the screen table consistent while it compiles: constexpr predicates walk the entries, and
// the static_asserts at the end require their results, so nothing here runs in the program. The
// checks lean on one another: ascending order is what makes the binary search for names below a
// screen valid, and that search in turn decides which screens must be back targets. The totals are
// fixed numbers, so adding or removing a screen means changing them too.
constexpr std::size_t count_if(auto predicate) noexcept {
    std::size_t n = 0;
    for (const ScreenEntry& e : entries) if (predicate(e)) ++n;
    return n;
}

// A level of nullopt matches just the entries without a level; a number never matches those.
constexpr std::size_t count_at(ScreenSection section, std::optional<std::uint8_t> level) noexcept {
    return count_if([&](const ScreenEntry& e) { return e.section == section && e.level == level; });
}

constexpr bool all_well_formed() noexcept {
    for (const ScreenEntry& e : entries) {
        if (!is_screen_name_form(e.name)) return false;
    }
    return true;
}

// Comparing neighbours with a strict less-than rejects duplicates as well as wrong order.
constexpr bool ascending_and_unique() noexcept {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!(entries[i - 1].name < entries[i].name)) return false;
    }
    return true;
}

// Every group after "ltr" is two digits.
constexpr bool ltr_groups_are_two_digits() noexcept {
    for (const ScreenEntry& e : entries) {
        if (e.section != ScreenSection::ltr) continue;
        std::string_view rest = e.name.substr(3);
        if (rest.empty()) return false;
        // Each turn takes one group of three characters: "_03_02" becomes "_02", then empty, and
        // passes. "_031" fails, since a fourth character must open the next group.
        while (!rest.empty()) {
            if (rest.size() < 3 || rest[0] != '_' || !detail::is_digit(rest[1]) || !detail::is_digit(rest[2]) ||
                (rest.size() > 3 && rest[3] != '_'))
                return false;
            rest = rest.substr(3);
        }
    }
    return true;
}

// Whether `text` compares below `name` followed by '_'.
constexpr bool below_extension(std::string_view text, std::string_view name) noexcept {
    const std::string_view head = text.substr(0, name.size());
    if (head != name) return head < name;
    return text.size() == name.size() || text[name.size()] < '_';
}

// Names below `name` begin with name and '_'; in ascending order they follow one another,
// so a binary search finds the first of them.
constexpr bool has_names_below(std::string_view name) noexcept {
    std::size_t low = 0;
    std::size_t high = entries.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (below_extension(entries[mid].name, name)) low = mid + 1; else high = mid;
    }
    // The search stops at the first entry not below the extension, which may be an unrelated later
    // name or the end of the table, so the prefix is still tested.
    if (low == entries.size()) return false;
    const std::string_view found = entries[low].name;
    return found.size() > name.size() + 1 && found.starts_with(name) && found[name.size()] == '_';
}

// The back key returns to every screen that has screens named below it, and to three
// screens that have none.
constexpr bool back_targets_cover_the_tree() noexcept {
    for (const ScreenEntry& e : entries) {
        const bool leaf_target = e.name == "main_menu" || e.name == "ltr_00" || e.name == "ltr_03_02";
        // Equality checks both directions: a missing back target fails, and so does one on a
        // screen that should have none.
        if (e.back_target != (has_names_below(e.name) || leaf_target)) return false;
    }
    return true;
}

constexpr bool derived_names_match() noexcept {
    for (const ScreenEntry& e : entries) {
        // The prefix is compared first because substr(7) is out of range on a shorter string; the
        // short circuit keeps it from being reached.
        if (e.loader_class.substr(0, 7) != "Loader_" || e.loader_class.substr(7) != e.name) return false;
        if (e.operation.substr(0, 5) != "Load_" || e.operation.substr(5) != e.name) return false;
        if (e.back_target && (e.back_handler.substr(0, 8) != "Back_to_" || e.back_handler.substr(8) != e.name))
            return false;
        if (!e.back_target && !e.back_handler.empty()) return false;
    }
    return true;
}

// Requires the lookup to return each entry's own position, not merely some match.
constexpr bool lookup_finds_every_name() noexcept {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (detail::index_of(entries[i].name) != i) return false;
    }
    return true;
}

constexpr auto single = [](const ScreenEntry& e) { return e.single_instance; };
constexpr auto back = [](const ScreenEntry& e) { return e.back_target; };

static_assert(screen_count == 1011, "the catalogue has 1011 screens");
static_assert(all_well_formed(), "every name: 3 to 24 characters, groups of letters or digits, single underscores");
static_assert(ascending_and_unique(), "screens.def is ascending by character code, each name once");
static_assert(ltr_groups_are_two_digits(), "every group after ltr is two digits");

// The section and level counts add up to the total: 8 side, 823 ltr and 180 lts screens make 1011.
static_assert(count_at(ScreenSection::side, std::nullopt) == 8);
static_assert(count_at(ScreenSection::ltr, 2) == 28);
static_assert(count_at(ScreenSection::ltr, 3) == 66);
static_assert(count_at(ScreenSection::ltr, 4) == 729);
static_assert(count_at(ScreenSection::lts, 1) == 1);
static_assert(count_at(ScreenSection::lts, 2) == 3);
static_assert(count_at(ScreenSection::lts, 3) == 34);
static_assert(count_at(ScreenSection::lts, 4) == 142);
static_assert(level_range.lowest == 1 && level_range.highest == 4, "the levels run from 1 (lts) to 4");
static_assert(count_if([](const ScreenEntry& e) { return e.family == LoaderFamily::hold; }) == 822);
static_assert(count_if([](const ScreenEntry& e) { return e.family == LoaderFamily::tap; }) == 189);
// With 189 tap loaders in all and one of them in ltr, the other 188 are exactly the side and lts
// screens.
static_assert(count_if([](const ScreenEntry& e) {
                  return e.family == LoaderFamily::tap && e.section == ScreenSection::ltr;
              }) == 1 && entries[detail::index_of("ltr_00")].family == LoaderFamily::tap,
              "ltr_00 is the one tap loader of the ltr section");
static_assert(count_if([](const ScreenEntry& e) { return e.section == ScreenSection::side && e.level; }) == 0,
              "no side screen has a level");

// A count of two, with both named entries flagged, leaves no room for a third.
static_assert(count_if(single) == 2 && entries[detail::index_of("love_nato")].single_instance &&
                  entries[detail::index_of("ltr_02")].single_instance,
              "only love_nato and ltr_02 have single-instance loaders");

static_assert(count_if(back) == 111, "111 back-key handlers");
// The three section counts, 3, 90 and 18, add up to the 111 above.
static_assert(count_if([](const ScreenEntry& e) { return e.back_target && e.section == ScreenSection::side; }) == 3);
static_assert(count_if([](const ScreenEntry& e) { return e.back_target && e.section == ScreenSection::ltr; }) == 90);
static_assert(count_if([](const ScreenEntry& e) { return e.back_target && e.section == ScreenSection::lts; }) == 18);
static_assert(back_targets_cover_the_tree(), "back handlers return to every screen with screens below it");

static_assert(derived_names_match());
static_assert(detail::perfect_hash.complete, "the perfect hash found a slot for every name");
static_assert(lookup_finds_every_name());
// A prefix of a screen name need not be a screen: "ltr_04_00_00" is listed although "ltr_04" is
// not, so code must not assume that cutting off a group gives a valid name.
static_assert(!contains("ltr") && contains("lts") && !contains("ltr_04") && contains("ltr_04_00_00"));

} // namespace
} // namespace navigation
