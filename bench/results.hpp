// The figures of one benchmark run, kept by name as they are reported, for the goals table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

/// Prints as the console reporter does and keeps every run's real time and counters.
class KeepingReporter final : public benchmark::ConsoleReporter {
public:
    explicit KeepingReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;

    /// Real time of one iteration in nanoseconds: the median of the repetitions, or after
    /// use_fastest(true) the fastest of them.
    [[nodiscard]] std::optional<double> nanoseconds(std::string_view name) const;
    /// Whether nanoseconds() gives the fastest repetition instead of the median.
    void use_fastest(bool fastest) noexcept { fastest_ = fastest; }
    /// How many repetitions each benchmark ran (the most of any).
    [[nodiscard]] int repetitions() const noexcept { return repetitions_; }
    /// A counter of that run.
    [[nodiscard]] std::optional<double> counter(std::string_view name, std::string_view counter) const;
    /// Real time of one iteration divided by the run's "items" counter.
    [[nodiscard]] std::optional<double> nanoseconds_per_item(std::string_view name) const;

private:
    struct Kept {
        double nanoseconds = 0.0;
        double fastest = 0.0;
        std::map<std::string, double, std::less<>> counters;
    };
    std::map<std::string, Kept, std::less<>> kept_;
    std::map<std::string, double, std::less<>> fastest_seen_; // by benchmark, over its repetitions
    bool fastest_ = false;
    int repetitions_ = 1;
};

/// The items an iteration handles, for nanoseconds_per_item; also shown as time per item.
void set_items(benchmark::State& state, double items);

/// a / b when both are there.
[[nodiscard]] std::optional<double> ratio(std::optional<double> a, std::optional<double> b) noexcept;

} // namespace bench
