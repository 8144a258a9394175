// "Did you mean": the names of a list that are one edit away from a name that is in none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace content {

/// An index of names, for suggesting the ones meant. Looking a name up costs a few hash
/// lookups, not a pass over the list, so that a file of many wrong names reads in time.
class NearNames {
public:
    explicit NearNames(std::vector<std::string_view> names);

    /// The names one edit away from `name` (a character inserted, deleted or changed; case
    /// aside), in list order; the name itself is not among them.
    [[nodiscard]] std::vector<std::string_view> near(std::string_view name) const;

private:
    std::vector<std::string_view> names_;
    /// Each name with one character or none deleted, lower case: names one edit apart share one.
    std::unordered_map<std::string, std::vector<std::uint32_t>> by_deletion_;
};

/// The screen names of the catalogue, made once.
[[nodiscard]] const NearNames& near_catalogue_screens();

/// " (did you mean 'a'?)", " (did you mean 'a' or 'b'?)", ...; empty when there is none.
[[nodiscard]] std::string did_you_mean(std::span<const std::string_view> names);

} // namespace content
