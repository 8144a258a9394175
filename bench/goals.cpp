// Printing the goals table.
#include "bench/goals.hpp"

#include <cstdio>
#include <ostream>

namespace bench {

// Gives nothing for a missing value, or for a value or limit of zero or less, so neither division
// can meet a zero. With a limit of 10 at most, a value of 4 gives 2.5; with a limit of 2 at least,
// a value of 3 gives 1.5.
std::optional<double> headroom(const Goal& goal) noexcept {
    if (!goal.value || *goal.value <= 0.0 || goal.limit <= 0.0) return std::nullopt;
    return goal.bound == Bound::AtMost ? goal.limit / *goal.value : *goal.value / goal.limit;
}

namespace {

// Keeps about three digits at each size: 123.4 gives 123, 12.34 gives 12.3 and 1.234 gives 1.23.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100.0 ? "%.0f" : value >= 10.0 ? "%.1f" : "%.3g", value);
    return text;
}

} // namespace

// The column widths are those of print_goal; change them together.
void print_goal_header(std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "%-58s %10s %9s %12s %9s  %s\n", "goal", "median", "fastest", "limit", "headroom", "met");
    out << line;
}

void print_goal(std::ostream& out, const Goal& goal, std::optional<double> fastest_value) {
    const std::string limit = (goal.bound == Bound::AtMost ? "<= " : ">= ") + number(goal.limit);
    char line[200];
    if (!goal.value) {
        std::snprintf(line, sizeof line, "%-58s %10s %9s %12s %9s  %s\n", goal.what.c_str(), "-", "-", limit.c_str(), "-",
                      "not measured");
    } else {
        const std::optional<double> room = headroom(goal);
        const std::string shown = room ? number(*room) + "x" : std::string("-");
        const std::string fastest = fastest_value ? number(*fastest_value) : std::string("-");
        // The verdict uses the unrounded headroom of the median: 0.9996 shows as 1x and is still a
        // NO.
        std::snprintf(line, sizeof line, "%-58s %10s %9s %12s %9s  %s\n", goal.what.c_str(), number(*goal.value).c_str(),
                      fastest.c_str(), limit.c_str(), shown.c_str(), room && *room >= 1.0 ? "yes" : "NO");
    }
    out << line;
}

} // namespace bench
