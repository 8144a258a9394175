// `screens`: the headless command line.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/cli/cli.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return app::cli::run(args, std::cin, std::cout, std::cerr);
}
