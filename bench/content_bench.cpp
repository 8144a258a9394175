// Content: writing the built-in content as JSON, reading that document back (parse, check
// and bind), reading a document of 15 MB, and the checker's whole-content warnings.
#include <string>

#include <benchmark/benchmark.h>

#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/reader.hpp"
#include "content/writer.hpp"
#include "bench/workloads.hpp"

namespace {

// Written on the first call and kept for the whole process. The read benchmark fetches it before
// its timed loop, so the cost of writing never counts as reading.
const std::string& exported() {
    static const std::string text = content::write_content(content::default_content());
    return text;
}

// Every iteration writes the whole text again and drops it, so building the string is part of the
// time. The kept text of exported() would not do here, as it is written only once.
void content_write_builtin(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::write_content(content::default_content()));
}

void content_read_builtin(benchmark::State& state) {
    const std::string& text = exported();
    for (auto _ : state) {
        content::ReadResult read = content::read_content(text);
        if (!read.content) {
            // SkipWithError marks the run as failed but does not leave the loop; the break does
            // that.
            state.SkipWithError("the exported built-in content does not read back");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Bytes a second over a large document: the parser's events go straight into the model.
void content_read_15mb(benchmark::State& state) {
    // Static because the library may call this function several times, for its trial runs and
    // repetitions, and the document need be made only once.
    static const std::string text = bench::large_document(std::size_t{15} * 1000 * 1000);
    for (auto _ : state) {
        content::ReadResult read = content::read_content(text);
        if (!read.content) {
            state.SkipWithError("the large document does not read");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    // The plain size, from which the summary in bench/main.cpp works out its own MB/s.
    state.counters["bytes"] = static_cast<double>(text.size());
}

void content_check_builtin(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<content::Diagnostic> found = content::check_content(content::default_content());
        // One diagnostic of any kind fails the run.
        if (!found.empty()) {
            state.SkipWithError("the built-in content does not check clean");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

// The summary looks results up by these function names, so a rename has to be made there too.
BENCHMARK(content_write_builtin)->Unit(benchmark::kMillisecond);
BENCHMARK(content_read_builtin)->Unit(benchmark::kMillisecond);
BENCHMARK(content_read_15mb)->Unit(benchmark::kMillisecond);
BENCHMARK(content_check_builtin)->Unit(benchmark::kMillisecond);
