// The web bridge's frames natively: the same three loops that bench/web/run.js times in the
// browser through the WebAssembly module, so that the two figures compare like with like.
// Prints one line per workload: "NAME NANOSECONDS_PER_FRAME" (the median of 7 runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/web/bridge.hpp"

namespace {

using app::web::Bridge;
constexpr float frame_time = 1.0F / 60.0F;

template <class Run>
double median_ns_per_frame(int frames_per_run, Run run) {
    std::vector<double> figures;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        figures.push_back(took.count() / frames_per_run);
    }
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace

int main() {
    constexpr int frames = 2000000;
    {
        Bridge bridge;
        (void)bridge.start("ltr_00");
        std::printf("idle_frame_ltr_00 %.1f\n", median_ns_per_frame(frames, [&] {
                        for (int i = 0; i < frames; ++i) bridge.frame(frame_time);
                    }));
    }
    {
        Bridge bridge;
        (void)bridge.start("ltr_00");
        bridge.press(bridge.find("ltr_01"));
        // A frame time of 0 keeps the hold under way for ever.
        std::printf("hold_frame_ltr_00 %.1f\n", median_ns_per_frame(frames, [&] {
                        for (int i = 0; i < frames; ++i) bridge.frame(0.0F);
                    }));
    }
    {
        Bridge bridge;
        (void)bridge.start("main_menu");
        constexpr int changes = 20000;
        std::printf("screen_change %.1f\n", median_ns_per_frame(2 * changes, [&] {
                        for (int i = 0; i < changes; ++i) {
                            const double ltr_00 = bridge.find("ltr_00");
                            bridge.press(ltr_00);
                            bridge.release(ltr_00);
                            bridge.activate(ltr_00);
                            bridge.frame(frame_time);
                            bridge.back();
                            bridge.frame(frame_time);
                            (void)bridge.take_events();
                        }
                    }));
    }
}
