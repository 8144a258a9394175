// Frames: screens of K idle hold loaders, back handlers with no key released, or controls as
// the built-in content makes them; one of K hold loaders held, or all of them; and a frame of
// the largest screen of the built-in content. An idle component has no work, so the frame
// does not visit it: the whole frame costs the same for K = 10 and K = 10,000.
#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

using bench::Carrying;

// N objects carrying one component each, stepped frame after frame with nothing changing.
enum class Held : unsigned char { None, One, All };

void run_frames(benchmark::State& state, Carrying carrying, Held held) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const content::Content made = bench::synthetic_content(n, carrying);
    bench::Session session(made, bench::synthetic_screen);
    if (held == Held::All) session.press_all();
    if (held == Held::One) {
        session.runtime().press(session.control("hold0"));
        session.runtime().run_frame(0.0F);
    }
    // Held, a frame time of 0 keeps the hold from ever completing; each step still adds and compares.
    const float frame_time = held != Held::None ? 0.0F : bench::frame_time;
    host::Runtime& host = session.runtime();
    host.run_frame(frame_time); // the step list is made once, on the first frame
    for (auto _ : state) host.run_frame(frame_time);
    bench::set_items(state, static_cast<double>(n));
    if (host.current_screen() != bench::synthetic_screen) state.SkipWithError("the screen changed during the run");
}

void frame_idle_hold_loaders(benchmark::State& state) { run_frames(state, Carrying::HoldLoader, Held::None); }
void frame_back_handlers(benchmark::State& state) { run_frames(state, Carrying::BackHandler, Held::None); }
void frame_idle_controls(benchmark::State& state) { run_frames(state, Carrying::Controls, Held::None); }
void frame_one_held_hold_loader(benchmark::State& state) { run_frames(state, Carrying::HoldLoader, Held::One); }
void frame_held_hold_loaders(benchmark::State& state) { run_frames(state, Carrying::HoldLoader, Held::All); }

void frame_largest_builtin_screen(benchmark::State& state) {
    bench::Session session(content::default_content(), bench::largest_builtin_screen());
    host::Runtime& host = session.runtime();
    host.run_frame(bench::frame_time);
    for (auto _ : state) host.run_frame(bench::frame_time);
    state.counters["components"] = static_cast<double>(host.live_component_count());
    state.SetLabel(std::string(bench::largest_builtin_screen()));
}

} // namespace

BENCHMARK(frame_idle_hold_loaders)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(frame_back_handlers)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(frame_idle_controls)->Arg(10)->Arg(10000);
BENCHMARK(frame_one_held_hold_loader)->Arg(10)->Arg(10000);
BENCHMARK(frame_held_hold_loaders)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(frame_largest_builtin_screen);
