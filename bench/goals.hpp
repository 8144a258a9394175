// The goals table: each figure of a run next to its goal, with the headroom and whether it is met.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

/// Whether a figure must stay at most or reach at least its limit.
enum class Bound : unsigned char { AtMost, AtLeast };

struct Goal {
    std::string what;      ///< the figure, with its unit
    std::optional<double> value; ///< none when the run did not measure it
    Bound bound = Bound::AtMost;
    double limit = 0.0;
};

/// How many times over the goal is beaten: limit/value for an upper bound, value/limit for a
/// lower one. Met when at least 1.
[[nodiscard]] std::optional<double> headroom(const Goal& goal) noexcept;

/// The table's header line.
void print_goal_header(std::ostream& out);
/// One line: what, measured (a median), the same from the fastest runs, goal, headroom, met
/// (or "not measured").
void print_goal(std::ostream& out, const Goal& goal, std::optional<double> fastest = std::nullopt);

} // namespace bench
