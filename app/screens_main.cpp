// `screens`: the headless command line.
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/cli/cli.hpp"
#include "app/cli/stdio.hpp"
#include "app/common/out_of_memory.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Static: its buffers are no stack that a low limit of the address space may not let grow.
    static app::cli::StandardStreams streams;
    const app::cli::Process process{::isatty(STDIN_FILENO) == 1, true};
    const int status = app::run_within_memory("screens", [&] {
        return app::cli::run(args, streams.in, streams.out, std::cerr, process);
    });
    return streams.finish(status, std::cerr);
}
