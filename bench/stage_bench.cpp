// Finding a control by name, as `tap NAME` does, on screens of K controls: the last control
// of the screen, looked up again and again on the same screen.
#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "bench/workloads.hpp"

namespace {

void find_control_by_name(benchmark::State& state) {
    const auto k = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(k, bench::Carrying::Controls);
    bench::Session session(made, bench::synthetic_screen);
    const std::string last(session.stage().controls(session.runtime()).back().name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.stage().find_control(session.runtime(), last));
    }
    if (!session.stage().find_control(session.runtime(), last)) state.SkipWithError("the control is not found");
    bench::set_items(state, static_cast<double>(k));
}

} // namespace

BENCHMARK(find_control_by_name)->ArgName("controls")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(281000);
