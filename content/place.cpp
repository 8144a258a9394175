// Places in a content document.
#include "content/place.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include <nlohmann/json.hpp>

#include "content/escape.hpp"

namespace content {
namespace {

/// The keys in the order a written document has them; a place in content made in code sorts
/// by this order.
constexpr std::string_view written_order[] = {"start",      "screens", "name",        "label",       "components",
                                              "class",      "onLongClick", "dontDestroy", "activate", "children"};

// An unread "start" gets 65536 and "children" 65545, a name outside the table 65546, and an absent
// key 65547, so none of them can tie with a document position.
std::uint64_t order_of(std::string_view name, std::size_t position) noexcept {
    // Past every position a document can give: first the keys of content made in code, in
    // the written order, then a key that the object lacks.
    constexpr std::uint64_t past_positions = std::uint64_t{absent_key} + 1;
    // Tested before the plain return below, which would otherwise give an absent key 65535, ahead
    // of the unread keys.
    if (position == absent_key) return past_positions + std::size(written_order) + 1;
    if (position != unread_key) return position;
    // Names outside the table all get the same order; comparing steps then falls through to the
    // key text.
    const auto* found = std::find(std::begin(written_order), std::end(written_order), name);
    return past_positions + static_cast<std::uint64_t>(found - std::begin(written_order));
}

bool is_plain_key(std::string_view key) noexcept {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

Place Place::key(std::string_view name, std::size_t position) const {
    Place child = *this;
    child.push_key(name, position);
    return child;
}

Place Place::at(std::size_t index) const {
    Place child = *this;
    child.push_index(index);
    return child;
}

// The order is fixed here and takes part in equality: the same key pushed with another position
// makes a different place.
void Place::push_key(std::string_view name, std::size_t position) {
    steps_.push_back(Step{order_of(name, position), std::string(name), true});
}

void Place::push_index(std::size_t index) { steps_.push_back(Step{index, {}, false}); }

// Zero levels give the document as a whole; more levels than there are give a full copy.
Place Place::first(std::size_t levels) const {
    Place prefix;
    prefix.steps_.assign(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(std::min(levels, steps_.size())));
    return prefix;
}

Place PlaceTrail::place() const {
    Place here;
    // Counts to depth_, not levels_.size(): popped levels stay in the vector for reuse and hold
    // stale keys.
    for (std::size_t i = 0; i < depth_; ++i) {
        const Level& level = levels_[i];
        if (level.is_key) {
            here.push_key(level.key(), level.position);
        } else {
            here.push_index(level.position);
        }
    }
    return here;
}

std::string Place::str() const {
    std::string out;
    for (const Step& step : steps_) {
        if (!step.is_key) {
            // The largest 64-bit index has 20 digits, so the conversion cannot run out of room.
            std::array<char, 24> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), step.order).ptr;
            out.append(1, '[').append(digits.data(), end).append(1, ']');
        } else if (is_plain_key(step.key)) {
            if (!out.empty()) out += '.';
            out += escaped(step.key);
        } else {
            const Shown part = shown(step.key);
            out += '[';
            out += nlohmann::json(std::string(part.start)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
            // Added after the closing quote, so that the mark does not read as part of the key.
            out += part.mark;
            out += ']';
        }
    }
    return out;
}

} // namespace content
