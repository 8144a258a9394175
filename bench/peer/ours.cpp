// peer_ours: our side of the side-by-side with a general engine, the same workloads as
// bench/peer/godot: a screen of K nodes stepped for 500 + 10,000 frames, and one screen
// change per frame for 50 + 1000 frames, timed by components inside the frame.
//
//   peer_ours frame combined|split K [none|one|all]
//                                       median component step and frame interval, and the mean
//                                       whole frame over a batch (ns), with none, one or all of
//                                       the hold loaders held (never long enough)
//   peer_ours change K                  median time from the request to the new screen's first
//                                       step (its step list made), in ns
//   peer_ours startup                   from main to the end of the first frame on the built-in content (ns)
//
// Prints "RESULT frame FORM K step_ns interval_ns frame_ns", "RESULT change - K change_ns" or
// "RESULT startup - 0 ns".
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t warm_up_frames = 500;
constexpr std::size_t measured_frames = 10000;
constexpr std::size_t warm_up_changes = 50;
constexpr std::size_t measured_changes = 1000;

struct Timings {
    Clock::time_point marker;
    Clock::time_point driver;
    Clock::time_point requested;
    bool change_every_frame = false;
    bool clocks = true; // off: the marker and the driver step without reading the clock
};

// First in the frame: the start of the component step.
class Marker final : public host::Component {
public:
    explicit Marker(Timings& timings) : timings_(timings) {}
    void step() override {
        if (timings_.clocks) timings_.marker = Clock::now();
    }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }

private:
    Timings& timings_;
};

// Last in the frame: the end of the component step, and the request for the next screen.
class Driver final : public host::Component {
public:
    explicit Driver(Timings& timings) : timings_(timings) {}
    void step() override {
        if (timings_.clocks) timings_.driver = Clock::now();
        if (timings_.change_every_frame) {
            timings_.requested = Clock::now();
            host().request_screen(bench::synthetic_screen);
        }
    }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }

private:
    Timings& timings_;
};

// The content's screen between a marker and a driver, as the engine's side has its
// first and last processed nodes around the scene.
class PeerScreens final : public host::ScreenSource {
public:
    PeerScreens(const content::Content& content, Timings& timings) : stage_(content), timings_(timings) {}
    [[nodiscard]] bool has_screen(std::string_view name) const override { return stage_.has_screen(name); }
    void build_screen(std::string_view name, host::Runtime& host) override {
        host.add_component(host.create_object("marker"), std::make_unique<Marker>(timings_));
        stage_.build_screen(name, host);
        host.add_component(host.create_object("driver"), std::make_unique<Driver>(timings_));
    }

private:
    content::Stage stage_;
    Timings& timings_;
};

double nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int frames(std::string_view form, std::size_t k, std::string_view held) {
    const content::Content made =
        bench::synthetic_content(k, form == "split" ? bench::Carrying::HoldThenBack : bench::Carrying::HoldAndBack);
    Timings timings;
    PeerScreens screens(made, timings);
    host::Runtime host(&screens);
    host.keep_record(false);
    host.start(bench::synthetic_screen);
    if (held != "none") {
        const host::Object& root = *host.object(host.top_level_objects().at(1)); // after the marker
        for (const host::ObjectId child : root.children()) {
            host.press(child);
            if (held == "one") break;
        }
    }
    // Held, a frame time of 0 keeps every hold from completing; each held step still adds and compares.
    const float frame_time = held == "none" ? bench::frame_time : 0.0F;
    std::vector<double> steps;
    std::vector<double> intervals;
    steps.reserve(measured_frames);
    intervals.reserve(measured_frames);
    Clock::time_point previous{};
    for (std::size_t i = 0; i < warm_up_frames + measured_frames; ++i) {
        host.run_frame(frame_time);
        if (i >= warm_up_frames) {
            steps.push_back(nanoseconds(timings.driver - timings.marker));
            intervals.push_back(nanoseconds(timings.driver - previous));
        }
        previous = timings.driver;
    }
    // A whole frame is a few nanoseconds, less than two readings of the clock: it is also
    // timed over as many frames at once, with the marker and the driver stepping silently.
    timings.clocks = false;
    const Clock::time_point batch = Clock::now();
    for (std::size_t i = 0; i < measured_frames; ++i) host.run_frame(frame_time);
    const double mean = nanoseconds(Clock::now() - batch) / static_cast<double>(measured_frames);
    std::printf("RESULT frame %.*s %zu %.1f %.1f %.2f\n", static_cast<int>(form.size()), form.data(), k, median(steps),
                median(intervals), mean);
    if (host.current_screen() != bench::synthetic_screen) {
        std::fputs("peer_ours: the screen changed during the frames\n", stderr);
        return 1;
    }
    return 0;
}

int changes(std::size_t k) {
    const content::Content made = bench::synthetic_content(k, bench::Carrying::HoldAndBack);
    Timings timings;
    PeerScreens screens(made, timings);
    host::Runtime host(&screens);
    host.keep_record(false);
    host.start(bench::synthetic_screen);
    timings.change_every_frame = true;
    std::vector<double> times;
    times.reserve(measured_changes);
    // A change asked for in one frame is carried out at its end; the new screen's step list is
    // made at the start of the next frame, before its marker steps: the window ends there.
    host.run_frame(bench::frame_time);
    for (std::size_t i = 0; i < warm_up_changes + measured_changes; ++i) {
        const Clock::time_point requested = timings.requested;
        host.run_frame(bench::frame_time);
        if (i >= warm_up_changes) times.push_back(nanoseconds(timings.marker - requested));
    }
    std::printf("RESULT change - %zu %.1f\n", k, median(times));
    return 0;
}

// What `screens play` does before its first frame: the built-in content's stage, which makes
// each screen as it is first opened, the runtime on its start screen, and one frame.
int startup(Clock::time_point entered) {
    content::Stage stage = content::Stage::built_in();
    host::Runtime host(&stage);
    host.keep_record(false);
    host.start(content::default_start);
    host.run_frame(bench::frame_time);
    std::printf("RESULT startup - 0 %.1f\n", nanoseconds(Clock::now() - entered));
    return 0;
}

bool parse_count(std::string_view text, std::size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value <= 100000;
}

int usage() {
    std::fputs("usage: peer_ours frame combined|split K [none|one|all]\n       peer_ours change K\n       peer_ours startup\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point entered = Clock::now();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "startup") return startup(entered);
    std::size_t k = 0;
    if ((args.size() == 3 || args.size() == 4) && args[0] == "frame" && (args[1] == "combined" || args[1] == "split") &&
        parse_count(args[2], k)) {
        const std::string_view held = args.size() == 4 ? args[3] : "none";
        if (held == "none" || held == "one" || held == "all") return frames(args[1], k, held);
    }
    if (args.size() == 2 && args[0] == "change" && parse_count(args[1], k)) return changes(k);
    return usage();
}
