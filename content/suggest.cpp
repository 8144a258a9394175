// "Did you mean", by an index of each name with one character deleted.
#include "content/suggest.hpp"

#include <algorithm>
#include <cctype>

#include "content/escape.hpp"
#include "navigation/catalogue.hpp"

namespace content {
namespace {

// Finds the names one edit away from a wrong one and words them as a suggestion. The index files
// each name under its lower-case form and under that form with one character deleted; a look-up
// makes the same forms of the wanted name and collects the names that share one. Sharing a form is
// not enough, as "ab" and "ca" share "a" but are two edits apart, so each candidate is compared
// directly.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// The text and each way of deleting one of its characters (bytes: names are ASCII words).
template <class Each>
void for_each_deletion(const std::string& text, Each each) {
    each(text);
    std::string shorter;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i] == text[i - 1]) continue; // the same string as the deletion before
        shorter.assign(text, 0, i).append(text, i + 1);
        each(shorter);
    }
}

/// At most one insertion, deletion or change apart.
bool one_edit_apart(std::string_view a, std::string_view b) noexcept {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    // Equal texts pass as no edit at all. Leaving here also keeps i + 1 within b, as substr past
    // the end would throw out of a noexcept function.
    if (i == b.size()) return true;
    // With equal sizes the differing character is skipped in both, else only in the longer: "cat"
    // and "cart" part at 2, and "t" equals "t".
    return a.substr(a.size() == b.size() ? i + 1 : i) == b.substr(i + 1);
}

} // namespace

NearNames::NearNames(std::vector<std::string_view> names) : names_(std::move(names)) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        for_each_deletion(lower(names_[i]), [&](const std::string& key) {
            std::vector<std::uint32_t>& list = by_deletion_[key];
            // Names are filed in rising order, so a repeat of this one could only be the last
            // entry.
            if (list.empty() || list.back() != i) list.push_back(static_cast<std::uint32_t>(i));
        });
    }
}

std::vector<std::string_view> NearNames::near(std::string_view name) const {
    const std::string wanted = lower(name);
    std::vector<std::uint32_t> found;
    for_each_deletion(wanted, [&](const std::string& key) {
        const auto it = by_deletion_.find(key);
        if (it == by_deletion_.end()) return;
        for (const std::uint32_t i : it->second) {
            // The first test minds case, so a name that differs only in case is still suggested.
            if (names_[i] != name && one_edit_apart(lower(names_[i]), wanted)) found.push_back(i);
        }
    });
    // A name may turn up under several keys; sorting brings the repeats together and restores list
    // order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::string_view> near;
    near.reserve(found.size());
    for (const std::uint32_t i : found) near.push_back(names_[i]);
    return near;
}

std::string did_you_mean(std::span<const std::string_view> names) {
    constexpr std::size_t listed = 3;
    if (names.empty()) return {};
    std::string text = " (did you mean ";
    const std::size_t shown = std::min(names.size(), listed);
    for (std::size_t i = 0; i < shown; ++i) {
        // " or " comes before the last name only if none is left over: five names read as 'a',
        // 'b', 'c' or one of 2 more.
        if (i > 0) text += i + 1 == shown && shown == names.size() ? " or " : ", ";
        text += in_quotes(names[i]);
    }
    if (shown < names.size()) text += " or one of " + std::to_string(names.size() - shown) + " more";
    return text + "?)";
}

const NearNames& near_catalogue_screens() {
    static const NearNames names = [] {
        std::vector<std::string_view> all;
        for (const navigation::ScreenEntry& entry : navigation::all_screens()) all.push_back(entry.name);
        return NearNames(std::move(all));
    }();
    return names;
}

} // namespace content
