// Frame steps: N idle hold loaders, N held ones, N back handlers with no key released, and
// a frame of the largest screen of the built-in content.
#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

using bench::Carrying;

void run_frames(benchmark::State& state, bench::Session& session, float frame_time, double components) {
    host::Runtime& host = session.runtime();
    host.run_frame(frame_time); // the step list is made once, on the first frame
    for (auto _ : state) host.run_frame(frame_time);
    bench::set_items(state, components);
    if (host.current_screen() != bench::synthetic_screen) state.SkipWithError("the screen changed during the run");
}

void frame_idle_hold_loaders(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(n, Carrying::HoldLoader);
    bench::Session session(made, bench::synthetic_screen);
    run_frames(state, session, bench::frame_time, static_cast<double>(n));
}

void frame_held_hold_loaders(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(n, Carrying::HoldLoader);
    bench::Session session(made, bench::synthetic_screen);
    session.press_all();
    // A frame time of 0 keeps the hold from ever completing; each step still adds and compares.
    run_frames(state, session, 0.0F, static_cast<double>(n));
}

void frame_back_handlers(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(n, Carrying::BackHandler);
    bench::Session session(made, bench::synthetic_screen);
    run_frames(state, session, bench::frame_time, static_cast<double>(n));
}

void frame_largest_builtin_screen(benchmark::State& state) {
    bench::Session session(content::default_content(), bench::largest_builtin_screen());
    host::Runtime& host = session.runtime();
    host.run_frame(bench::frame_time);
    for (auto _ : state) host.run_frame(bench::frame_time);
    state.counters["components"] = static_cast<double>(host.live_component_count());
    state.SetLabel(std::string(bench::largest_builtin_screen()));
}

} // namespace

BENCHMARK(frame_idle_hold_loaders)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(frame_held_hold_loaders)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(frame_back_handlers)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(frame_largest_builtin_screen);
