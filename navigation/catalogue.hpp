// The screen catalogue: all 1011 screen names with their section, level, loader family
// and loader names, derived at compile time from screens.def, and a perfect-hash lookup.
//
// [SECTION] Types        ScreenName, ScreenSection, LoaderFamily, ScreenEntry
// [SECTION] Name rules   the form of a name and what follows from it
// [SECTION] Table        the rows of screens.def and the derived entries
// [SECTION] Lookup       a perfect hash built at compile time
// [SECTION] Operations   membership, lookup, enumeration, size
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace navigation {

// [SECTION] Types

/// The text by which the screen host knows a screen, compared exactly.
using ScreenName = std::string_view;

enum class ScreenSection : std::uint8_t { ltr, lts, side };
enum class LoaderFamily : std::uint8_t { tap, hold };
/// Whether a screen's loader derives from the single-instance base.
enum class Instancing : std::uint8_t { Plain, Single };
/// Whether a back-key handler returns to the screen.
enum class BackKey : std::uint8_t { NoBack, Back };

/// One identifier per screen, in catalogue order.
enum class ScreenId : std::uint16_t {
#define SCREEN(name, instancing, back) name,
#include "navigation/screens.def"
};

/// One entry of the catalogue, with all its columns.
struct ScreenEntry {
    ScreenId id;
    ScreenName name;
    ScreenSection section;
    std::optional<std::uint8_t> level; ///< number of groups; none for side screens
    LoaderFamily family;
    bool single_instance;
    bool back_target;             ///< a handler Back_to_<name> returns here
    std::string_view loader_class; ///< "Loader_" and the name
    std::string_view operation;    ///< "Load_" and the name
    std::string_view back_handler; ///< "Back_to_" and the name, empty when no handler returns here
};

// [SECTION] Name rules

namespace detail {

constexpr bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr std::size_t group_count(std::string_view name) noexcept {
    std::size_t groups = 1;
    for (char c : name) groups += c == '_' ? 1 : 0;
    return groups;
}

constexpr std::string_view first_group(std::string_view name) noexcept {
    return name.substr(0, name.find('_'));
}

} // namespace detail

/// The prefix of a name: the name less its last group and the underscore before it;
/// empty for a one-group name.
constexpr std::string_view prefix_of(std::string_view name) noexcept {
    const auto last = name.rfind('_');
    return last == std::string_view::npos ? std::string_view{} : name.substr(0, last);
}

/// The form of every screen name: 3 to 24 characters; groups of lower-case letters only or
/// digits only, joined by single underscores, none empty.
constexpr bool is_screen_name_form(std::string_view text) noexcept {
    if (text.size() < 3 || text.size() > 24) return false;
    bool letters = false;
    bool digits = false;
    bool empty_group = true;
    for (char c : text) {
        if (c == '_') {
            if (empty_group) return false;
            letters = digits = false;
            empty_group = true;
        } else if (detail::is_lower(c)) {
            if (digits) return false;
            letters = true;
            empty_group = false;
        } else if (detail::is_digit(c)) {
            if (letters) return false;
            digits = true;
            empty_group = false;
        } else {
            return false;
        }
    }
    return !empty_group;
}

constexpr ScreenSection section_of(std::string_view name) noexcept {
    const auto first = detail::first_group(name);
    if (first == "ltr") return ScreenSection::ltr;
    if (first == "lts") return ScreenSection::lts;
    return ScreenSection::side;
}

constexpr std::optional<std::uint8_t> level_of(std::string_view name) noexcept {
    if (section_of(name) == ScreenSection::side) return std::nullopt;
    return static_cast<std::uint8_t>(detail::group_count(name));
}

constexpr LoaderFamily family_of(std::string_view name) noexcept {
    return section_of(name) == ScreenSection::ltr && name != "ltr_00" ? LoaderFamily::hold
                                                                        : LoaderFamily::tap;
}

// [SECTION] Table

namespace detail {

struct Row {
    std::string_view name;
    Instancing instancing;
    BackKey back;
};

inline constexpr Row rows[] = {
#define SCREEN(name, instancing, back) {#name, Instancing::instancing, BackKey::back},
#include "navigation/screens.def"
};

inline constexpr std::size_t row_count = std::size(rows);

// The derived class and operation names, each one text after another in one array.
constexpr std::size_t names_size(std::string_view prefix, bool back_targets_only) noexcept {
    std::size_t size = 0;
    for (const Row& row : rows) {
        if (!back_targets_only || row.back == BackKey::Back) size += prefix.size() + row.name.size();
    }
    return size;
}

template <std::size_t Size>
constexpr std::array<char, Size> join_names(std::string_view prefix, bool back_targets_only) noexcept {
    std::array<char, Size> chars{};
    std::size_t at = 0;
    for (const Row& row : rows) {
        if (back_targets_only && row.back != BackKey::Back) continue;
        for (char c : prefix) chars[at++] = c;
        for (char c : row.name) chars[at++] = c;
    }
    return chars;
}

inline constexpr std::string_view loader_prefix = "Loader_";
inline constexpr std::string_view operation_prefix = "Load_";
inline constexpr std::string_view back_prefix = "Back_to_";

inline constexpr auto loader_names =
    join_names<names_size(loader_prefix, false)>(loader_prefix, false);
inline constexpr auto operation_names =
    join_names<names_size(operation_prefix, false)>(operation_prefix, false);
inline constexpr auto back_names = join_names<names_size(back_prefix, true)>(back_prefix, true);

constexpr std::array<ScreenEntry, row_count> derive_entries() noexcept {
    std::array<ScreenEntry, row_count> entries{};
    std::size_t loader_at = 0;
    std::size_t operation_at = 0;
    std::size_t back_at = 0;
    for (std::size_t i = 0; i < row_count; ++i) {
        const Row& row = rows[i];
        const std::size_t n = row.name.size();
        ScreenEntry& e = entries[i];
        e.id = static_cast<ScreenId>(i);
        e.name = row.name;
        e.section = section_of(row.name);
        e.level = level_of(row.name);
        e.family = family_of(row.name);
        e.single_instance = row.instancing == Instancing::Single;
        e.back_target = row.back == BackKey::Back;
        e.loader_class = std::string_view(loader_names.data() + loader_at, loader_prefix.size() + n);
        loader_at += loader_prefix.size() + n;
        e.operation = std::string_view(operation_names.data() + operation_at, operation_prefix.size() + n);
        operation_at += operation_prefix.size() + n;
        if (e.back_target) {
            e.back_handler = std::string_view(back_names.data() + back_at, back_prefix.size() + n);
            back_at += back_prefix.size() + n;
        }
    }
    return entries;
}

inline constexpr std::array<ScreenEntry, row_count> entries = derive_entries();

// [SECTION] Lookup
//
// A perfect hash in two steps (hash, then displace): the text's hash picks a bucket,
// the bucket's displacement picks the one slot that may hold the text. Built at compile
// time; a lookup reads at most three words of the text, one bucket, one slot, and compares
// those words with the slot's name, read the same way.

inline constexpr std::size_t slot_bits = 11;
inline constexpr std::size_t slot_count = std::size_t{1} << slot_bits; // 2048, about twice the names
inline constexpr std::size_t bucket_count = 512;
inline constexpr std::uint16_t empty_slot = 0xFFFF;

constexpr std::uint64_t word_at(const char* p, std::size_t n) noexcept {
    // Little-endian assembly of n <= 8 bytes, the same at compile time and at run time.
    if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return w;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

constexpr std::uint64_t mix(std::uint64_t h) noexcept {
    h ^= h >> 31;
    h *= 0x7fb5d329728ea185ULL;
    h ^= h >> 27;
    h *= 0x81dadef4bc2dd44dULL;
    h ^= h >> 33;
    return h;
}

/// A text of 3 to 24 bytes as at most three words and its length. Every byte is in a word
/// (the first eight, the last eight, and bytes 8 to 15 of a text longer than 16), so two
/// texts are equal exactly when their words and lengths are.
struct Words {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t c = 0;
    std::uint64_t n = 0;

    [[nodiscard]] constexpr bool operator==(const Words& o) const noexcept {
        // One test instead of four: no branch to mispredict on texts that share a start.
        return ((a ^ o.a) | (b ^ o.b) | (c ^ o.c) | (n ^ o.n)) == 0;
    }
};

constexpr Words words_of(std::string_view s) noexcept {
    const char* p = s.data();
    const std::size_t n = s.size();
    Words w;
    w.n = n;
    if (n >= 8) {
        w.a = word_at(p, 8);
        w.b = word_at(p + n - 8, 8);
        if (n > 16) w.c = word_at(p + 8, 8);
    } else if (n >= 4) {
        w.a = word_at(p, 4);
        w.b = word_at(p + n - 4, 4);
    } else {
        w.a = word_at(p, n);
    }
    return w;
}

constexpr std::uint64_t hash_words(const Words& w) noexcept {
    // One multiply to finish: every use below takes the top bits, which every input bit reaches.
    const std::uint64_t h = w.a * 0x9E3779B97F4A7C15ULL ^ std::rotl(w.b * 0xC2B2AE3D27D4EB4FULL, 29) ^
                            std::rotl(w.c * 0x165667B19E3779F9ULL, 47) ^ w.n;
    return (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL;
}

/// Hash of a text of 3 to 24 bytes; every byte takes part.
constexpr std::uint64_t hash_text(std::string_view s) noexcept { return hash_words(words_of(s)); }

constexpr std::size_t bucket_of(std::uint64_t h) noexcept { return static_cast<std::size_t>(h >> 55); }
static_assert(bucket_count == std::size_t{1} << 9, "bucket_of takes the top 9 bits");
constexpr std::size_t slot_of(std::uint64_t h, std::uint32_t displacement) noexcept {
    // h is mixed already: one multiply, and its top bits, place it well enough. Each multiply
    // less on this path is a few cycles less for every lookup.
    return static_cast<std::size_t>(((h ^ (std::uint64_t{displacement} * 0xD6E8FEB86659FD93ULL)) *
                                     0x9E3779B97F4A7C15ULL) >> (64 - slot_bits));
}

struct PerfectHash {
    std::array<std::uint32_t, bucket_count> displacement{};
    std::array<std::uint16_t, slot_count> slot{};
    bool complete = false;
};

constexpr PerfectHash build_perfect_hash() noexcept {
    PerfectHash table{};
    for (auto& s : table.slot) s = empty_slot;
    // The members of each bucket, side by side: bucket b holds members[start[b] .. start[b+1]).
    std::array<std::uint64_t, row_count> hashes{};
    std::array<std::size_t, bucket_count + 1> start{};
    for (std::size_t i = 0; i < row_count; ++i) {
        hashes[i] = hash_text(rows[i].name);
        ++start[bucket_of(hashes[i]) + 1];
    }
    std::size_t largest = 0;
    for (std::size_t b = 0; b < bucket_count; ++b) {
        largest = start[b + 1] > largest ? start[b + 1] : largest;
        start[b + 1] += start[b];
    }
    std::array<std::uint16_t, row_count> members{};
    std::array<std::size_t, bucket_count> filled{};
    for (std::size_t i = 0; i < row_count; ++i) {
        const std::size_t b = bucket_of(hashes[i]);
        members[start[b] + filled[b]++] = static_cast<std::uint16_t>(i);
    }
    // Largest buckets first, while most slots are free.
    for (std::size_t size = largest; size > 0; --size) {
        for (std::size_t b = 0; b < bucket_count; ++b) {
            if (start[b + 1] - start[b] != size) continue;
            bool placed = false;
            for (std::uint32_t d = 0; d < 100000 && !placed; ++d) {
                std::array<std::size_t, 32> taken{};
                bool fits = size <= taken.size();
                for (std::size_t k = 0; k < size && fits; ++k) {
                    taken[k] = slot_of(hashes[members[start[b] + k]], d);
                    fits = table.slot[taken[k]] == empty_slot;
                    for (std::size_t j = 0; j < k && fits; ++j) fits = taken[j] != taken[k];
                }
                if (!fits) continue;
                table.displacement[b] = d;
                for (std::size_t k = 0; k < size; ++k) table.slot[taken[k]] = members[start[b] + k];
                placed = true;
            }
            if (!placed) return table;
        }
    }
    table.complete = true;
    return table;
}

inline constexpr PerfectHash perfect_hash = build_perfect_hash();

// Every name as words, by index: the final comparison of a lookup reads these and not the
// name's characters.
constexpr std::array<Words, row_count> name_words() noexcept {
    std::array<Words, row_count> words{};
    for (std::size_t i = 0; i < row_count; ++i) words[i] = words_of(rows[i].name);
    return words;
}

inline constexpr std::array<Words, row_count> words_by_index = name_words();

} // namespace detail

// [SECTION] Operations

/// Number of entries: 1011.
inline constexpr std::size_t screen_count = detail::row_count;

/// The entry of that id.
[[nodiscard]] constexpr const ScreenEntry& entry(ScreenId id) noexcept {
    return detail::entries[static_cast<std::size_t>(id)];
}

namespace detail {

inline constexpr std::size_t no_index = ~std::size_t{0};

// The index of exactly that name, or no_index. An index rather than a pointer, so that
// compile-time checks also hold under the null-pointer sanitizer.
[[nodiscard]] constexpr std::size_t index_of(std::string_view text) noexcept {
    if (text.size() < 3 || text.size() > 24) return no_index;
    const Words words = words_of(text);
    const std::uint64_t h = hash_words(words);
    const std::size_t slot = slot_of(h, perfect_hash.displacement[bucket_of(h)]);
    const std::uint16_t index = perfect_hash.slot[slot];
    if (index == empty_slot) return no_index;
    return words_by_index[index] == words ? index : no_index;
}

} // namespace detail

/// The entry of exactly that name, or nullptr: no case folding, no trimming.
[[nodiscard]] constexpr const ScreenEntry* lookup(std::string_view text) noexcept {
    const std::size_t index = detail::index_of(text);
    return index == detail::no_index ? nullptr : &detail::entries[index];
}

/// Whether the text is a catalogue name, compared exactly.
[[nodiscard]] constexpr bool contains(std::string_view text) noexcept {
    return detail::index_of(text) != detail::no_index;
}

/// All entries, ascending by character code.
[[nodiscard]] constexpr std::span<const ScreenEntry> all_screens() noexcept { return detail::entries; }

/// The lowest and the highest level that a screen of the catalogue has (side screens have none).
struct LevelRange {
    std::uint8_t lowest = 0;
    std::uint8_t highest = 0;
};

inline constexpr LevelRange level_range = [] {
    LevelRange range{0xFF, 0};
    for (const ScreenEntry& e : detail::entries) {
        if (!e.level) continue;
        range.lowest = std::min(range.lowest, *e.level);
        range.highest = std::max(range.highest, *e.level);
    }
    return range;
}();

[[nodiscard]] constexpr std::string_view to_string(ScreenSection section) noexcept {
    switch (section) {
    case ScreenSection::ltr: return "ltr";
    case ScreenSection::lts: return "lts";
    case ScreenSection::side: return "side";
    }
    return {};
}

[[nodiscard]] constexpr std::string_view to_string(LoaderFamily family) noexcept {
    return family == LoaderFamily::tap ? "tap" : "hold";
}

} // namespace navigation
