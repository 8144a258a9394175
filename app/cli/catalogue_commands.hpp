// `screens list` and `screens show`: the catalogue on the command line.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace app::cli {

int list_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
int show_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace app::cli
