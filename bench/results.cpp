// Keeping the figures of a benchmark run.
#include "bench/results.hpp"

#include <algorithm>

namespace bench {
namespace {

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
    // With repetitions, the median of them stands for the benchmark, in the table and here.
    const bool repeated = std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.run_type == Run::RT_Aggregate; });
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.error_occurred) {
            shown.push_back(run);
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (repeated != median) continue;
        Kept kept;
        kept.nanoseconds = to_nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        for (const auto& [name, value] : run.counters) kept.counters[name] = value.value;
        kept_[run.run_name.str()] = std::move(kept);
        shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown);
}

std::optional<double> KeepingReporter::nanoseconds(std::string_view name) const {
    const auto it = kept_.find(name);
    if (it == kept_.end()) return std::nullopt;
    return it->second.nanoseconds;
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
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) noexcept {
    if (!a || !b || *b == 0.0) return std::nullopt;
    return *a / *b;
}

} // namespace bench
