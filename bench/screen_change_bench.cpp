// Screen changes: the largest screen of the built-in content, and synthetic screens of K
// controls. Each change replaces the screen with a new copy of itself: the old screen's
// objects are destroyed and the new ones built, creation-time operations and all.
#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

void run_changes(benchmark::State& state, bench::Session& session, std::string_view screen) {
    host::Runtime& host = session.runtime();
    for (auto _ : state) {
        host.request_screen(screen);
        host.run_frame(bench::frame_time);
    }
    if (host.current_screen() != screen) state.SkipWithError("the screen did not change as asked");
    state.counters["objects"] = static_cast<double>(host.live_object_count());
}

void change_largest_builtin_screen(benchmark::State& state) {
    const std::string_view screen = bench::largest_builtin_screen();
    bench::Session session(content::default_content(), screen);
    run_changes(state, session, screen);
    state.SetLabel(std::string(screen));
}

void change_synthetic_screen(benchmark::State& state) {
    const auto k = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(k, bench::Carrying::Controls);
    bench::Session session(made, bench::synthetic_screen);
    run_changes(state, session, bench::synthetic_screen);
    bench::set_items(state, static_cast<double>(k));
}

// N controls of one single-instance loader: the first registers, every later one destroys its
// own object at creation. The cost per control stays flat when a destruction does not depend
// on how many siblings the object has.
void change_single_instance_screen(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(n, bench::Carrying::SingleInstance);
    bench::Session session(made, bench::synthetic_screen);
    run_changes(state, session, bench::synthetic_screen);
    bench::set_items(state, static_cast<double>(n));
    if (session.runtime().live_object_count() != 1) state.SkipWithError("the later instances did not destroy themselves");
}

} // namespace

BENCHMARK(change_largest_builtin_screen);
BENCHMARK(change_synthetic_screen)->ArgName("controls")->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(change_single_instance_screen)->ArgName("controls")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
