// The cover walk and the golden trace on the command line.
#include "app/cli/cover_command.hpp"

#include <ostream>
#include <sstream>

#include "app/play/compare.hpp"
#include "app/play/cover.hpp"
#include "app/play/script.hpp"
#include "navigation/loader_bases.hpp"
#include "content/utf8.hpp"

namespace app::cli {

// Only these exact words are taken; for any other, cover_usage_error turns the empty result into a
// message that lists the formats.
std::optional<CoverFormat> cover_format(std::string_view value) noexcept {
    // CLI11 gives a flag with no value "true".
    if (value == "true" || value == "table") return CoverFormat::Table;
    if (value == "json") return CoverFormat::Json;
    if (value == "trace") return CoverFormat::Trace;
    return std::nullopt;
}

// The limits come from the constants, so the text follows them. The shift by 20 turns bytes into
// whole MiB, rounding down: 3145728 bytes would show as 3.
std::string cover_help() {
    return "--cover walks the content from the start screen as a tester would: every screen that taps,\n"
           "holds and back keys reach, once with each set of kept objects that comes to it, is opened by\n"
           "a run of its own from the start; there every control is tapped and held (the back key or a\n"
           "new run returns after each that leaves) and last the back key is pressed. It prints a row a\n"
           "screen and a row a control with its place in the content, and what was never reached;\n"
           "--cover=json prints the same as one JSON document, --cover=trace the walk's trace: the\n"
           "events, '0 run SCREEN' as each run starts, and 'FRAME tap|hold NAME PLACE' and\n"
           "'FRAME back' for each gesture.\n"
           "\n"
           "--compare TRACE runs the script (or with --cover the walk), holds its trace against TRACE (a\n"
           "file at most " + std::to_string(max_trace_size >> 20) + " MiB, kept from an earlier run:\n"
           "  screens play --cover=trace > walk.trace   or   screens play SCRIPT > script.trace)\n"
           "and prints the first line that differs, with its number, then the difference as diff -u\n"
           "does, at most " + std::to_string(play::shown_hunks) + " places.\n";
}

// Returns the first problem found, or nothing when the options fit together. It prints nothing
// itself.
std::optional<std::string> cover_usage_error(const PlayOptions& options, float frame_time, bool stdin_is_terminal) {
    if (options.cover) {
        const std::optional<CoverFormat> format = cover_format(*options.cover);
        if (!format) {
            return "--cover: " + content::in_quotes(*options.cover) + " is no format; the formats are table (the "
                   "default), json and trace";
        }
        if (options.script) return "--cover walks the content by itself and takes no SCRIPT";
        // The format can be dereferenced because an unknown one has already returned above. Plain
        // --cover counts as Table and may be combined with --compare.
        if (options.compare && *cover_format(*options.cover) != CoverFormat::Table)
            return "--cover=" + *options.cover + " with --compare: --compare prints the difference; give --cover alone";
        // A frame time for which covering_frames finds no count would leave holds that never
        // complete, so the walk is refused before it starts.
        if (!play::covering_frames(navigation::hold_threshold, frame_time)) {
            return "--cover: at --dt " + content::in_quotes(options.frame_time.value_or("")) +
                   " no number of frames reaches the hold time of a hold loader";
        }
    }
    // Without a script on a terminal, play runs lines as they are typed, and that is refused with
    // --compare. Piped standard input passes.
    if (options.compare && !options.cover && !options.script && stdin_is_terminal)
        return "--compare needs a SCRIPT (or a script on standard input) or --cover";
    return std::nullopt;
}

// Gives the whole text of the trace, or nothing once the reason has been printed to err.
std::optional<std::string> read_golden_trace(const std::string& path, const Io& io) {
    const Doing doing("reading the trace to compare with");
    content::TextRead read = content::read_text_file(path, trace_limit);
    // Returns std::nullopt so that each failing check can print its reason and leave the function
    // in one statement.
    auto refuse = [&](std::string_view reason) {
        io.err << "screens play: --compare: cannot read the trace " << content::in_quotes(path) << ": " << reason << '\n';
        return std::nullopt;
    };
    if (!read.text) return refuse(read.reason);
    const std::string& text = *read.text;
    // A trace is lines of text: a file with a NUL byte or no UTF-8 is some other file.
    for (std::size_t i = 0; i < text.size();) {
        // NUL is valid UTF-8, so it needs a test of its own before the decoding.
        if (text[i] == '\0') return refuse("it is no text file (a NUL byte at offset " + std::to_string(i) + ")");
        const content::detail::Utf8 at = content::detail::utf8_at(text, i);
        if (!at.problem.empty())
            return refuse("it is no UTF-8 text (at offset " + std::to_string(i) + ": " + at.problem + ")");
        // Steps by whole characters, so a two-byte one moves the offset by 2 and a reported offset
        // is where a character was expected to start.
        i += at.length;
    }
    // The move is spelled out because read.text is a member, which a return would otherwise copy.
    // The reference text must not be used after it.
    return std::move(read.text);
}

// compare_traces is handed the output stream for the difference, so only the line for equal traces
// is written here.
int compare_with_golden(std::string_view golden, const std::string& path, std::string_view trace, const Io& io) {
    const play::TraceComparison comparison = play::compare_traces(golden, trace, path, io.out);
    if (!comparison.same) return exit_status(Outcome::TracesDiffer);
    io.out << "The trace is the same as " << content::in_quotes(path) << ": " << comparison.actual_lines
           << (comparison.actual_lines == 1 ? " line.\n" : " lines.\n");
    return exit_status(Outcome::Done);
}

// When golden is set, golden_path must be set too, since it is dereferenced unchecked; format then
// plays no part.
int cover_command(const content::Content& content, std::string_view start, float frame_time, CoverFormat format,
                  const std::optional<std::string>& golden, const std::optional<std::string>& golden_path,
                  const Io& io) {
    // The walk starts where the run would: another start is the content with that start.
    std::optional<content::Content> moved;
    // The content is copied only when the start differs, and the caller's content stays unchanged.
    if (start != content.start) {
        moved.emplace(content);
        moved->start = std::string(start);
    }
    const content::Content& walked = moved ? *moved : content;
    const Doing doing("walking the content");
    // With a golden trace the comparison alone decides the status: the report is dropped, so
    // controls never reached do not give NotReached.
    if (golden) {
        // The walk's trace is gathered in memory first, as the comparison takes it whole; the view
        // passed on borrows from this stream.
        std::ostringstream trace;
        (void)play::cover(walked, frame_time, trace);
        return compare_with_golden(*golden, *golden_path, trace.view(), io);
    }
    // The trace goes straight to out as the walk runs, and the report serves only for the exit
    // status.
    if (format == CoverFormat::Trace) {
        const play::CoverReport report = play::cover(walked, frame_time, io.out);
        return exit_status(report.all_reached() ? Outcome::Done : Outcome::NotReached);
    }
    std::ostringstream ignored;
    ignored.setstate(std::ios::badbit); // the trace is not asked for: nothing is formatted
    const play::CoverReport report = play::cover(walked, frame_time, ignored);
    if (format == CoverFormat::Json) {
        play::write_json(report, io.out);
    } else {
        play::write_table(report, io.out);
    }
    // The report is printed in full before the status tells whether something was left unreached.
    return exit_status(report.all_reached() ? Outcome::Done : Outcome::NotReached);
}

} // namespace app::cli
