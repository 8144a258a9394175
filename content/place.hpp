// Where something is in a content document: the keys and list indices from the root, one
// way to print them, and document order.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

/// The position of a key among the keys of its object in a document: the first is 0. Two
/// bytes a key in the model; the keys of an object past the 65,533rd all count as that one
/// (they sort by name among themselves).
using KeyPosition = std::uint16_t;
inline constexpr KeyPosition last_key = 0xFFFD;
/// The position of a key in content that no document gave (content made in code): such
/// keys sort in the order in which write_content writes them, other keys after them, by name.
inline constexpr KeyPosition unread_key = 0xFFFE;
/// The position of a key that its object does not have: after all of its keys.
inline constexpr KeyPosition absent_key = 0xFFFF;

/// A place in a content document, such as screens.main_menu[2].components[0].class.
/// Places compare in document order: by the position of each key and by each index, level
/// by level, a place before the places inside it.
class Place {
public:
    Place() = default; ///< the document as a whole

    /// The value of a key of the object here.
    [[nodiscard]] Place key(std::string_view name, std::size_t position = unread_key) const;
    /// An item of the list here.
    [[nodiscard]] Place at(std::size_t index) const;

    /// One level down, in place: a walk grows one place and copies it only for a finding.
    void push_key(std::string_view name, std::size_t position = unread_key);
    void push_index(std::size_t index);
    void pop() noexcept { steps_.pop_back(); }

    [[nodiscard]] bool empty() const noexcept { return steps_.empty(); }
    [[nodiscard]] std::size_t depth() const noexcept { return steps_.size(); }
    /// The place of the first `levels` levels: the object or list that holds this.
    [[nodiscard]] Place first(std::size_t levels) const;

    /// As messages print it: keys joined by '.', indices in brackets, and a key that is no
    /// plain word (letters, digits, '_') as a JSON string in brackets: screens["a b"][0].
    /// Long keys are cut, as every text in a message is.
    [[nodiscard]] std::string str() const;

    friend bool operator==(const Place&, const Place&) = default;
    friend std::strong_ordering operator<=>(const Place&, const Place&) = default;

private:
    struct Step {
        std::uint64_t order = 0; ///< the index, or the key's position (see unread_key)
        std::string key;         ///< empty for an index
        bool is_key = false;

        friend bool operator==(const Step&, const Step&) = default;
        friend std::strong_ordering operator<=>(const Step&, const Step&) = default;
    };
    std::vector<Step> steps_;
};

/// A place that grows and shrinks with a walk of a document, a level for each value: cheap to
/// change, and made a Place only for a finding. A key is copied into a string of its level,
/// whose room is used again, unless its text outlives the level (a key of the format's table,
/// a screen's name in the content).
class PlaceTrail {
public:
    void push_key(std::string_view name, std::size_t position = unread_key) {
        Level& level = next();
        level.own.assign(name);
        level.lasting = {};
        level.owned = true;
        level.position = position;
        level.is_key = true;
    }
    /// A key whose text stays where it is for as long as the level is there.
    void push_lasting_key(std::string_view name, std::size_t position = unread_key) {
        Level& level = next();
        level.lasting = name;
        level.owned = false;
        level.position = position;
        level.is_key = true;
    }
    void push_index(std::size_t index) {
        Level& level = next();
        level.position = index;
        level.is_key = false;
    }
    void pop() noexcept { --depth_; }
    /// The place here.
    [[nodiscard]] Place place() const;

private:
    struct Level {
        std::string own;
        std::string_view lasting;
        std::size_t position = 0;
        bool owned = false;
        bool is_key = false;
        [[nodiscard]] std::string_view key() const noexcept { return owned ? std::string_view(own) : lasting; }
    };
    Level& next() {
        if (depth_ == levels_.size()) levels_.emplace_back();
        return levels_[depth_++];
    }
    std::vector<Level> levels_;
    std::size_t depth_ = 0;
};

} // namespace content
