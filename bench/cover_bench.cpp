// The cover walk of the built-in content (every control tapped and held, every back key, on a
// run of its own for each screen), and the comparison of its trace with a kept one.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/play/compare.hpp"
#include "app/play/cover.hpp"
#include "app/play/script.hpp"
#include "content/default_content.hpp"

namespace {

void cover_the_built_in_content(benchmark::State& state) {
    const bool traced = state.range(0) != 0;
    app::play::CoverReport report;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream trace;
        if (!traced) trace.setstate(std::ios::badbit); // as for the table: nothing is written
        report = app::play::cover(content::default_content(), app::play::default_frame_time, trace);
        bytes = trace.view().size();
    }
    if (!report.all_reached()) state.SkipWithError("the walk left something out");
    state.counters["runs"] = static_cast<double>(report.runs);
    state.counters["frames"] = static_cast<double>(report.frames);
    state.counters["trace_bytes"] = static_cast<double>(bytes);
    state.SetLabel(traced ? "with its trace" : "report only");
}

void compare_the_walks_trace(benchmark::State& state) {
    std::ostringstream out;
    (void)app::play::cover(content::default_content(), app::play::default_frame_time, out);
    const std::string trace = out.str();
    std::string changed = trace;
    // One line in the middle changed: the two ends are taken off, a few lines are diffed.
    const std::size_t middle = changed.find('\n', changed.size() / 2) + 1;
    changed.insert(middle, "1 tap nothing screens.nowhere[0]\n");
    const bool same = state.range(0) == 0;
    for (auto _ : state) {
        std::ostringstream difference;
        benchmark::DoNotOptimize(app::play::compare_traces(trace, same ? trace : changed, "golden", difference));
    }
    state.SetLabel(same ? "the same" : "one line more");
}

} // namespace

BENCHMARK(cover_the_built_in_content)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(compare_the_walks_trace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
