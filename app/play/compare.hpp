// Comparing a run's trace with a trace kept as a golden file, line by line, and the
// difference in the unified form of diff -u, bounded.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace app::play {

/// At most this many places that differ are printed, and at most this many of their lines.
inline constexpr std::size_t shown_hunks = 10;
inline constexpr std::size_t shown_lines = 80;
/// Past this many lines from the first difference (on both sides together), the difference is
/// worked out on the first of them only: how long it takes stays bounded whatever the traces.
inline constexpr std::size_t compared_lines = 20000;

/// The two traces as lines: a '\r' before a '\n' and a last '\n' make no difference.
struct TraceComparison {
    bool same = false;
    std::size_t expected_lines = 0;
    std::size_t actual_lines = 0;
    std::size_t first = 0; ///< the first line that differs, from 1; 0 when they are the same
};

/// Compares `actual` with `expected` (the golden file's text, which messages call
/// `expected_name`). When they differ, writes to `out` the first different line with its
/// number in each, then a unified difference of at most shown_hunks places with three lines
/// of context around each, and how many more places differ.
TraceComparison compare_traces(std::string_view expected, std::string_view actual, std::string_view expected_name,
                               std::ostream& out);

} // namespace app::play
