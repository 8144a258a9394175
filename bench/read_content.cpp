// bench_read_content: the whole process of reading one content file, for its peak memory
// (/usr/bin/time -v); `--write FILE MB` writes a document of about that size to read.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/workloads.hpp"
#include "content/reader.hpp"

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 4 && first == "--write") {
        std::ofstream(argv[2], std::ios::binary) << bench::large_document(std::stoul(argv[3]) * 1000 * 1000);
        return 0;
    }
    if (argc != 2 || first.starts_with('-')) {
        std::cerr << "usage: bench_read_content FILE | bench_read_content --write FILE MB\n";
        return 2;
    }
    const content::ReadResult read = content::read_content_file(argv[1]);
    for (const content::Diagnostic& diagnostic : read.diagnostics) std::cerr << content::format(diagnostic, argv[1]) << '\n';
    return read.content ? 0 : 1;
}
