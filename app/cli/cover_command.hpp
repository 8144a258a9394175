// `screens play --cover` and `--compare TRACE`: the walk of the whole content, and a run's
// trace held against one kept from before.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/command.hpp"
#include "app/cli/play_command.hpp"
#include "content/model.hpp"
#include "content/text_file.hpp"

namespace app::cli {

/// Longer traces to compare with are refused before any frame runs.
inline constexpr std::size_t max_trace_size = std::size_t{256} * 1024 * 1024;
inline constexpr content::TextLimit trace_limit{max_trace_size, "trace", "a trace to compare with"};

/// What --cover prints: the table for people, the JSON document, or the walk's trace.
enum class CoverFormat : unsigned char { Table, Json, Trace };

/// The format named by --cover's value ("true" for none given), or none when it names none.
[[nodiscard]] std::optional<CoverFormat> cover_format(std::string_view value) noexcept;

/// What --cover and --compare do, for `screens play --help`.
[[nodiscard]] std::string cover_help();

/// What is wrong with --cover and --compare among the options of `screens play`, if anything.
[[nodiscard]] std::optional<std::string> cover_usage_error(const PlayOptions& options, float frame_time,
                                                           bool stdin_is_terminal);

/// The golden trace of --compare, read and checked as text; none after a message on err.
[[nodiscard]] std::optional<std::string> read_golden_trace(const std::string& path, const Io& io);

/// Compares a run's trace with the golden one and prints the difference on io.out: the status
/// of Outcome::Done when they are the same, else of Outcome::TracesDiffer.
int compare_with_golden(std::string_view golden, const std::string& path, std::string_view trace, const Io& io);

/// Walks the content from `start` and prints the report, or compares the walk's trace with
/// `golden` when it is given. Exit status: that of Outcome::Done when every screen and control
/// was reached (or the traces are the same), else of Outcome::NotReached (TracesDiffer).
int cover_command(const content::Content& content, std::string_view start, float frame_time, CoverFormat format,
                  const std::optional<std::string>& golden, const std::optional<std::string>& golden_path,
                  const Io& io);

} // namespace app::cli
