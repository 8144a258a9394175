// The words of the exit-status rule, as each --help prints them.
#include "app/common/exit_status.hpp"

#include <algorithm>
#include <vector>

namespace app {
namespace {

// Builds the exit-status block of a help text from the exit_rules table. The rules are taken one
// status at a time, the clauses whose outcomes the caller lists are kept, and each group is joined
// and wrapped into one entry. Rules of one status must stand together in the table, or that status
// would get several entries; the order comes from the table, not from the caller's list.
constexpr std::size_t width = 79;
constexpr std::string_view indent = "       "; // under the text, past "  130  "

/// "  1    when a, b or c", wrapped at word boundaries under its first word.
std::string status_line(int status, const std::vector<std::string_view>& clauses) {
    std::string text = "when ";
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        if (i > 0) text += i + 1 == clauses.size() ? " or " : ", ";
        text += clauses[i];
    }
    std::string line = "  " + std::to_string(status);
    // Pads "  1" and "  130" alike to 7 columns; a longer status still gets one space.
    line.resize(std::max(line.size() + 1, indent.size()), ' ');
    std::size_t column = line.size();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = std::string_view(text).substr(at, end - at);
        // At column 70 a word of 8 letters ends at 79 and stays, one of 9 wraps. The first test
        // keeps a word too long for any line from leaving an empty line before it.
        if (column > indent.size() && column + 1 + word.size() > width) {
            line += "\n";
            line += indent;
            column = indent.size();
        } else if (column > indent.size()) {
            line += ' ';
            ++column;
        }
        line += word;
        column += word.size();
        at = end + 1;
    }
    return line + "\n";
}

} // namespace

std::string exit_status_help(std::span<const Outcome> outcomes) {
    std::string text(exit_status_heading);
    text += '\n';
    for (std::size_t i = 0; i < exit_rules.size();) {
        const int status = exit_rules[i].status;
        std::vector<std::string_view> clauses;
        // This loop moves i on to the next status, so the outer one has no step of its own.
        for (; i < exit_rules.size() && exit_rules[i].status == status; ++i) {
            if (std::find(outcomes.begin(), outcomes.end(), exit_rules[i].outcome) != outcomes.end())
                clauses.push_back(exit_rules[i].when);
        }
        if (!clauses.empty()) text += status_line(status, clauses);
    }
    return text;
}

} // namespace app
