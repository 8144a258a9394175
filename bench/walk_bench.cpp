// The whole walk: every screen of the built-in content opened by its control, and back home.
#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

// Times the complete walk with the session and the tree built once, outside the timed loop. Each
// iteration starts where the last one ended, which works because a successful walk finishes on its
// starting screen; a failed one ends the benchmark with its error.
void walk_every_screen_and_back(benchmark::State& state) {
    const bench::ScreenTree tree;
    bench::Session session(content::default_content(), content::default_content().start);
    bench::WalkResult walked;
    for (auto _ : state) {
        walked = bench::walk_all(session, tree);
        if (!walked.error.empty()) {
            state.SkipWithError(walked.error.c_str());
            break;
        }
    }
    // These are the last walk's figures; the rate below counts its frames once per iteration.
    state.counters["frames"] = static_cast<double>(walked.frames);
    state.counters["screens"] = static_cast<double>(walked.screens);
    state.counters["changes"] = static_cast<double>(walked.changes);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(walked.frames), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(walk_every_screen_and_back)->Unit(benchmark::kMillisecond);
