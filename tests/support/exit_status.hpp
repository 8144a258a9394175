// Reading back the "Exit status:" block of a --help, to hold a program to what it says.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "app/common/exit_status.hpp"

namespace screens_test {

/// Each status that the help's block lists, with its text on one line ("when a, b or c").
inline std::map<int, std::string> exit_statuses_in(std::string_view help) {
    std::map<int, std::string> statuses;
    const std::size_t block = help.find(app::exit_status_heading);
    if (block == std::string_view::npos) return statuses;
    std::istringstream lines(std::string(help.substr(block + app::exit_status_heading.size() + 1)));
    std::string* last = nullptr;
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) break;
        if (text == 2) { // "  1    when ...": a status of its own
            const std::size_t number_end = line.find(' ', text);
            last = &statuses[std::stoi(line.substr(text, number_end - text))];
            *last = line.substr(line.find_first_not_of(' ', number_end));
        } else if (last != nullptr) { // its next line
            *last += " " + line.substr(text);
        }
    }
    return statuses;
}

/// Whether the help says that `outcome` exits with its status.
inline bool help_gives(std::string_view help, app::Outcome outcome) {
    const std::map<int, std::string> statuses = exit_statuses_in(help);
    for (const app::ExitRule& rule : app::exit_rules) {
        if (rule.outcome != outcome) continue;
        const auto found = statuses.find(rule.status);
        return found != statuses.end() && found->second.find(rule.when) != std::string::npos;
    }
    return false;
}

} // namespace screens_test
