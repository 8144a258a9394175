// `screens list` and `screens show`: the catalogue on the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app::cli {

/// The filters of `list`. A screen matches when it matches every option given, and an option
/// given more than once matches any of its values.
struct ListOptions {
    std::vector<std::string> sections;
    std::vector<std::string> levels;
    std::vector<std::string> families;
};

/// "from 1 to 4": the levels that `list --level` takes, those of the catalogue.
[[nodiscard]] std::string levels_text();

int list_command(const ListOptions& options, std::ostream& out, std::ostream& err);
int show_command(std::string_view name, std::ostream& out, std::ostream& err);

} // namespace app::cli
