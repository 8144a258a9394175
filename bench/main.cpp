// bench_core: runs the in-process benchmarks, then prints each goal with its figure from this run.
#include <iostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/goals.hpp"
#include "bench/results.hpp"

namespace {

using bench::Bound;
using bench::Goal;
using bench::ratio;

// A result shown for information, with no limit to judge it by; an empty value prints as a dash.
struct Figure {
    std::string what;
    std::optional<double> value;
};

// Four significant digits, so a large count turns to exponent form: 1234567 prints as 1.235e+06.
void print_figure(std::ostream& out, const Figure& figure) {
    char line[160];
    if (figure.value) {
        std::snprintf(line, sizeof line, "%-58s %12.4g\n", figure.what.c_str(), *figure.value);
    } else {
        std::snprintf(line, sizeof line, "%-58s %12s\n", figure.what.c_str(), "-");
    }
    out << line;
}

// Both lists are filled in a fixed order that does not depend on what was measured, which lets
// print_summary pair two summaries by index.
struct Summary {
    std::vector<Goal> goals;
    std::vector<Figure> figures;
};

// Every goal and figure from the run's figures as the reporter gives them now (medians, or the
// fastest repetitions).
Summary summarise(const bench::KeepingReporter& run) {
    // Both helpers ask the reporter at the moment of the call, so the same names yield medians or
    // fastest times according to how it is set.
    auto per_item = [&](const std::string& name) { return run.nanoseconds_per_item(name); };
    auto total = [&](const std::string& name) { return run.nanoseconds(name); };
    std::vector<Goal> goals;
    std::vector<Figure> figures;
    // Two kinds by two arguments: four rounds, each adding two goals and one figure.
    for (const char* kind : {"contains", "lookup"}) {
        const std::string ours = std::string("catalogue_") + kind;
        const std::string set = std::string(kind) == "lookup" ? "unordered_set_find" : "unordered_set_contains";
        const std::string sorted = std::string(kind) == "lookup" ? "sorted_vector_find" : "sorted_vector_contains";
        for (const char* arg : {"1", "0"}) {
            const std::string which = std::string(arg) == "1" ? "names" : "near misses";
            // Must match the name the library gives a run with a named argument, such as
            // catalogue_lookup/names:1.
            const std::string suffix = std::string("/names:") + arg;
            goals.push_back({"catalogue " + std::string(kind) + ", " + which + " (ns each)", per_item(ours + suffix),
                             Bound::AtMost, 10.0});
            // The other container's time is on top, so more than 1 means the catalogue is faster:
            // 20 ns against 8 ns gives 2.5 and meets the goal of 2.
            goals.push_back({"  unordered set / catalogue, " + std::string(kind) + " " + which + " (x)",
                             ratio(per_item(set + suffix), per_item(ours + suffix)), Bound::AtLeast, 2.0});
            figures.push_back({"sorted vector / catalogue, " + std::string(kind) + " " + which + " (x)",
                               ratio(per_item(sorted + suffix), per_item(ours + suffix))});
        }
    }
    // A frame visits only the components with work: its cost follows what is active.
    for (const char* n : {"10", "100", "1000", "10000"}) {
        // The limit is the same 30 ns for 10 loaders as for 10000, so a frame whose cost grew with
        // idle loaders would miss it at the larger counts.
        goals.push_back({std::string("whole frame, ") + n + " idle hold loaders (ns)",
                         total(std::string("frame_idle_hold_loaders/") + n), Bound::AtMost, 30.0});
    }
    for (const char* n : {"10", "100", "1000", "10000"}) {
        goals.push_back({std::string("whole frame, ") + n + " back handlers, no key (ns)",
                         total(std::string("frame_back_handlers/") + n), Bound::AtMost, 30.0});
    }
    for (const char* n : {"10", "10000"}) {
        goals.push_back({std::string("whole frame, ") + n + " idle controls as built in (ns)",
                         total(std::string("frame_idle_controls/") + n), Bound::AtMost, 30.0});
    }
    // A held loader's step: what a frame of n held loaders costs beyond the same frame with none
    // held, per loader. The whole frame per loader, which also spreads the frame's own cost over
    // them, is beside it.
    for (const char* n : {"10", "100", "1000", "10000"}) {
        const std::string held = std::string("frame_held_hold_loaders/") + n;
        const std::string idle = std::string("frame_idle_hold_loaders/") + n;
        std::optional<double> step;
        // All three figures are needed; if a filter left one of the two benchmarks out, the step
        // stays empty and the goal reads "not measured". For example, 820 ns held, 20 ns idle and
        // 1000 items give 0.8 ns a loader.
        if (const auto a = total(held), b = total(idle), items = run.counter(held, "items"); a && b && items)
            step = (*a - *b) / *items;
        goals.push_back({std::string("a held loader's step, ") + n + " held (ns)", step, Bound::AtMost, 1.0});
        figures.push_back({std::string("whole frame / loaders, ") + n + " held hold loaders (ns)", per_item(held)});
    }
    for (const char* n : {"10", "10000"}) {
        figures.push_back({std::string("whole frame, one of ") + n + " hold loaders held (ns)",
                           total(std::string("frame_one_held_hold_loader/") + n)});
    }
    // Near 1 when the cost does not depend on the number of idle loaders.
    figures.push_back({"whole frame growth, 10000 / 10 idle hold loaders (x)",
                       ratio(total("frame_idle_hold_loaders/10000"), total("frame_idle_hold_loaders/10"))});
    goals.push_back({"frame of the largest built-in screen (ns)", total("frame_largest_builtin_screen"),
                     Bound::AtMost, 1000.0});
    // Times come in nanoseconds, so dividing by 1000 gives the microseconds that the label and the
    // limit are in.
    goals.push_back({"screen change, largest built-in screen (us)",
                     ratio(total("change_largest_builtin_screen"), 1000.0), Bound::AtMost, 5.0});
    for (const char* k : {"10", "100"}) {
        figures.push_back({std::string("screen change, ") + k + " controls (us)",
                           ratio(total(std::string("change_synthetic_screen/controls:") + k), 1000.0)});
    }
    // Controls of the catalogue's loaders in turn: a class of its own on every control.
    goals.push_back({"screen change, 1000 controls of distinct classes (us)",
                     ratio(total("change_synthetic_screen/controls:1000"), 1000.0), Bound::AtMost, 40.0});
    // A hundred times the controls may cost at most a hundred times as much, so growth steeper
    // than linear misses the goal.
    goals.push_back({"screen change growth, 1000 / 10 controls (x)",
                     ratio(total("change_synthetic_screen/controls:1000"), total("change_synthetic_screen/controls:10")),
                     Bound::AtMost, 100.0});
    // Given per control, so that the three sizes compare directly: a cost in step with the number
    // of controls shows the same figure on each line.
    for (const char* n : {"1000", "10000", "100000"}) {
        figures.push_back({std::string("screen change, ") + n + " single-instance controls (ns per control)",
                           per_item(std::string("change_single_instance_screen/controls:") + n)});
    }
    const std::string walk = "walk_every_screen_and_back";
    // The 1011 is fixed text in the label, not a count taken from the run.
    figures.push_back({"whole walk, 1011 screens and back (ms)", ratio(total(walk), 1e6)});
    figures.push_back({"whole walk, frames", run.counter(walk, "frames")});
    figures.push_back({"whole walk, frames per second", run.counter(walk, "frames_per_second")});
    // The inner ratio turns nanoseconds into seconds. With 2000 changes in a walk of 5 ms, that is
    // 2000 / 0.005, or 400000 a second.
    figures.push_back({"whole walk, screen changes per second",
                       ratio(run.counter(walk, "changes"), ratio(total(walk), 1e9))});
    goals.push_back({"content: read the exported built-in content (ms)", ratio(total("content_read_builtin"), 1e6),
                     Bound::AtMost, 20.0});
    goals.push_back({"content: check the built-in content (ms)", ratio(total("content_check_builtin"), 1e6),
                     Bound::AtMost, 20.0});
    // Bytes over 1e6 are megabytes and nanoseconds over 1e9 are seconds: 15 MB read in 0.1 s gives
    // 150 MB/s, just at the limit.
    goals.push_back({"content: read a 15 MB document (MB/s)",
                     ratio(ratio(run.counter("content_read_15mb", "bytes"), 1e6), ratio(total("content_read_15mb"), 1e9)),
                     Bound::AtLeast, 150.0});
    figures.push_back({"content: write the built-in content (ms)", ratio(total("content_write_builtin"), 1e6)});
    figures.push_back({"content: exported built-in content (bytes)", run.counter("content_read_builtin", "bytes")});

    return Summary{std::move(goals), std::move(figures)};
}

// Takes the reporter by non-const reference because it switches it to the fastest repetitions and
// back. Each summary holds its own values, so the first keeps its medians through the switch.
void print_summary(bench::KeepingReporter& run, std::ostream& out) {
    const Summary summary = summarise(run);
    run.use_fastest(true);
    const Summary fastest = summarise(run);
    // Back to medians before anything else asks the reporter.
    run.use_fastest(false);
    out << "\nGoals: the median of " << run.repetitions() << " repetitions, and the same from the fastest of each"
        << " (headroom: how many times over the goal the median is; below 1 it is missed)\n";
    bench::print_goal_header(out);
    // Only the value is taken from the fastest summary; limit, headroom and verdict come from the
    // median's goal.
    for (std::size_t i = 0; i < summary.goals.size(); ++i) bench::print_goal(out, summary.goals[i], fastest.goals[i].value);
    out << "\nFigures without a goal (medians)\n";
    for (const Figure& figure : summary.figures) print_figure(out, figure);
}

} // namespace

// Initialize takes the library's own flags out of argv, so what is left over is unknown and ends
// the program with 2 before any benchmark runs. A missed goal does not change the exit code: the
// table tells of it, and main still returns 0.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    // Colours only on a terminal: `scripts/bench > file` keeps the file plain.
    bench::KeepingReporter reporter(isatty(STDOUT_FILENO) != 0);
    // Has to come before the summary, which reads its figures from what this reporter was given
    // during the run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, std::cout);
    benchmark::Shutdown();
    return 0;
}
