// Keeping the figures of a benchmark run.
#include "bench/results.hpp"

#include <algorithm>

namespace bench {
namespace {

// Turns what the benchmark library reports into figures that can be looked up by name. Each
// ReportRuns call first folds its plain runs into fastest_seen_, then stores one entry per
// benchmark name in kept_ and hands the filtered runs on to the console reporter. The lookups read
// kept_, so they give nullopt until the benchmark has been reported. Times are converted to
// nanoseconds on the way in, because benchmarks may report in different units.
double to_nanoseconds(double value, benchmark::TimeUnit unit) noexcept {
    switch (unit) {
    case benchmark::kNanosecond: return value;
    case benchmark::kMicrosecond: return value * 1e3;
    case benchmark::kMillisecond: return value * 1e6;
    case benchmark::kSecond: return value * 1e9;
    }
    return value;
}

} // namespace

void KeepingReporter::ReportRuns(const std::vector<Run>& runs) {
    // With repetitions, the median of them stands for the benchmark, in the table and here; the
    // fastest repetition is kept beside it.
    const bool repeated = std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.run_type == Run::RT_Aggregate; });
    // Repetitions come one call each, before the call with their aggregates.
    std::vector<Run> shown;
    // Refers to the member so that the minimum survives from the calls with single repetitions to
    // the later call with their aggregates.
    std::map<std::string, double, std::less<>>& fastest = fastest_seen_;
    for (const Run& run : runs) {
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        const double ns = to_nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        // emplace leaves an existing entry alone, so repetitions of 120, 100 and 110 ns end at
        // 100.
        const auto [at, fresh] = fastest.emplace(run.run_name.str(), ns);
        if (!fresh) at->second = std::min(at->second, ns);
        repetitions_ = std::max(repetitions_, static_cast<int>(run.repetitions));
    }
    for (const Run& run : runs) {
        if (run.error_occurred) {
            shown.push_back(run);
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // In a call with aggregates only the median passes; in a call without them the plain runs
        // do. A repetition kept this way is overwritten when the median arrives under the same run
        // name.
        if (repeated != median) continue;
        Kept kept;
        kept.nanoseconds = to_nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        const auto found = fastest.find(run.run_name.str());
        kept.fastest = found != fastest.end() ? found->second : kept.nanoseconds;
        for (const auto& [name, value] : run.counters) kept.counters[name] = value.value;
        kept_[run.run_name.str()] = std::move(kept);
        shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown);
}

std::optional<double> KeepingReporter::nanoseconds(std::string_view name) const {
    const auto it = kept_.find(name);
    if (it == kept_.end()) return std::nullopt;
    return fastest_ ? it->second.fastest : it->second.nanoseconds;
}

std::optional<double> KeepingReporter::counter(std::string_view name, std::string_view counter) const {
    const auto it = kept_.find(name);
    if (it == kept_.end()) return std::nullopt;
    const auto found = it->second.counters.find(counter);
    if (found == it->second.counters.end()) return std::nullopt;
    return found->second;
}

std::optional<double> KeepingReporter::nanoseconds_per_item(std::string_view name) const {
    return ratio(nanoseconds(name), counter(name, "items"));
}

void set_items(benchmark::State& state, double items) {
    state.counters["items"] = items;
    // The rate is inverted into time per item: 1000 items in an iteration of 2 us show as 2 ns.
    // The plain "items" counter stays beside it as the divisor for nanoseconds_per_item.
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) noexcept {
    if (!a || !b || *b == 0.0) return std::nullopt;
    return *a / *b;
}

} // namespace bench
