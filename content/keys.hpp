// The keys of a content document, from the one table in keys.def: which kind of object has
// each, its text, and whether the writer writes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace content {

/// The kind of JSON object that a key belongs to.
enum class KeyKind : unsigned char { Document, Screen, Object, Component };

/// Every key of the format, by kind and field: Key::Object_label.
enum class Key : unsigned char {
#define CONTENT_KEY(kind, field, text, written) kind##_##field,
#include "content/keys.def"
};

struct KeyInfo {
    KeyKind kind;
    Key key;
    std::string_view text;
    bool written; ///< the content writer writes it (`$schema` is only read)
};

inline constexpr KeyInfo content_keys[] = {
#define CONTENT_KEY(kind, field, text, written) {KeyKind::kind, Key::kind##_##field, text, #written[0] == 'W'},
#include "content/keys.def"
};

namespace detail {
/// The first row of each kind: the rows are grouped by kind (see table_is_sound).
inline constexpr auto first_key_of_kind = [] {
    std::array<std::size_t, 5> first{};
    for (std::size_t kind = 0, row = 0; kind < first.size(); ++kind) {
        while (row < std::size(content_keys) && static_cast<std::size_t>(content_keys[row].kind) < kind) ++row;
        first[kind] = row;
    }
    return first;
}();
} // namespace detail

/// The key of that kind with that text, if the format has one: a look at the kind's rows only.
[[nodiscard]] constexpr std::optional<Key> find_key(KeyKind kind, std::string_view text) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    for (std::size_t row = detail::first_key_of_kind[k]; row < detail::first_key_of_kind[k + 1]; ++row) {
        if (content_keys[row].text == text) return content_keys[row].key;
    }
    return std::nullopt;
}

[[nodiscard]] constexpr const KeyInfo& key_info(Key key) noexcept { return content_keys[static_cast<std::size_t>(key)]; }
[[nodiscard]] constexpr std::string_view key_text(Key key) noexcept { return key_info(key).text; }

/// The keys of a kind as a message lists them: 'a', 'b' and 'c'.
[[nodiscard]] std::string key_list(KeyKind kind);

namespace detail {
constexpr bool table_is_sound() {
    for (std::size_t i = 0; i < std::size(content_keys); ++i) {
        if (static_cast<std::size_t>(content_keys[i].key) != i) return false;
        if (i > 0 && content_keys[i].kind < content_keys[i - 1].kind) return false; // grouped by kind
        for (std::size_t j = 0; j < i; ++j) {
            if (content_keys[j].kind == content_keys[i].kind && content_keys[j].text == content_keys[i].text) return false;
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::table_is_sound(), "keys.def: rows grouped by kind, each key once in its kind");
static_assert(std::all_of(std::begin(content_keys), std::end(content_keys),
                          [](const KeyInfo& info) { return find_key(info.kind, info.text) == info.key; }),
              "find_key finds every key of the table");

} // namespace content
