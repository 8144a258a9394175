// Running a `screens` command in process, with string streams for its input and output.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli.hpp"

namespace screens_test {

/// What a command printed and the status it gave.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs `screens ARGS...` with `input` as its standard input.
inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = {}) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = app::cli::run(views, in, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

} // namespace screens_test
