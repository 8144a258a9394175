// The comparison of two traces: the common lines at both ends taken off, the rest diffed by
// dtl (the shortest edit script), printed as diff -u hunks.
#include "app/play/compare.hpp"

#include <algorithm>
#include <dtl/dtl.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "content/escape.hpp"

namespace app::play {
namespace {

using Lines = std::vector<std::string_view>;

Lines lines_of(std::string_view text) {
    Lines lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

enum class Edit : signed char { Delete = -1, Common = 0, Add = 1 };

/// One line of the edit script, with its index in each trace that has it.
struct Op {
    Edit edit;
    std::size_t a; ///< index in the expected lines (for Common and Delete)
    std::size_t b; ///< index in the actual lines (for Common and Add)
};

struct Hunk {
    std::size_t begin = 0; ///< ops [begin, end)
    std::size_t end = 0;
    std::size_t changed = 0; ///< its lines that differ
};

constexpr std::size_t context = 3;

/// "-a,b": where the lines of a hunk start in one trace, and how many there are.
std::string range(std::size_t first, std::size_t count) {
    // A hunk with no lines of a trace names the line before it, as diff -u does.
    const std::size_t start = count == 0 ? first : first + 1;
    return std::to_string(start) + (count == 1 ? std::string() : "," + std::to_string(count));
}

} // namespace

TraceComparison compare_traces(std::string_view expected, std::string_view actual, std::string_view expected_name,
                               std::ostream& out) {
    const Lines a = lines_of(expected);
    const Lines b = lines_of(actual);
    TraceComparison result;
    result.expected_lines = a.size();
    result.actual_lines = b.size();
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    if (prefix == a.size() && prefix == b.size()) {
        result.same = true;
        return result;
    }
    result.first = prefix + 1;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;

    const std::string name = content::escaped(expected_name);
    out << "The trace differs from '" << name << "' first at line " << result.first << ":\n";
    auto say_line = [&](const Lines& lines, std::string_view who) {
        out << "  " << who << ':' << result.first << ": ";
        if (prefix < lines.size()) {
            out << content::escaped(lines[prefix]) << '\n';
        } else {
            out << "(none: it ends after line " << lines.size() << ")\n";
        }
    };
    say_line(a, name);
    say_line(b, "this run");

    // The middle, bounded: past compared_lines only its beginning is diffed.
    std::size_t a_end = a.size() - suffix;
    std::size_t b_end = b.size() - suffix;
    const bool whole = (a_end - prefix) + (b_end - prefix) <= compared_lines;
    if (!whole) {
        a_end = std::min(a_end, prefix + compared_lines / 2);
        b_end = std::min(b_end, prefix + compared_lines / 2);
    }
    const Lines middle_a(a.begin() + static_cast<std::ptrdiff_t>(prefix), a.begin() + static_cast<std::ptrdiff_t>(a_end));
    const Lines middle_b(b.begin() + static_cast<std::ptrdiff_t>(prefix), b.begin() + static_cast<std::ptrdiff_t>(b_end));
    dtl::Diff<std::string_view, Lines> diff(middle_a, middle_b, true); // deletions first, as diff -u prints them
    diff.compose();

    std::vector<Op> ops;
    const std::size_t lead = std::min(prefix, context);
    for (std::size_t i = prefix - lead; i < prefix; ++i) ops.push_back(Op{Edit::Common, i, i});
    std::size_t ia = prefix;
    std::size_t ib = prefix;
    for (const auto& [line, info] : diff.getSes().getSequence()) {
        switch (static_cast<Edit>(info.type)) {
        case Edit::Common: ops.push_back(Op{Edit::Common, ia++, ib++}); break;
        case Edit::Delete: ops.push_back(Op{Edit::Delete, ia++, ib}); break;
        case Edit::Add: ops.push_back(Op{Edit::Add, ia, ib++}); break;
        }
    }
    if (whole) {
        for (std::size_t k = 0; k < std::min(suffix, context); ++k, ++ia, ++ib) ops.push_back(Op{Edit::Common, ia, ib});
    }

    // Changes less than two contexts apart share a hunk.
    std::vector<Hunk> hunks;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].edit == Edit::Common) continue;
        const std::size_t begin = i >= context ? i - context : 0;
        if (!hunks.empty() && begin <= hunks.back().end) {
            hunks.back().end = std::min(ops.size(), i + 1 + context);
            ++hunks.back().changed;
            continue;
        }
        hunks.push_back(Hunk{begin, std::min(ops.size(), i + 1 + context), 1});
    }
    // A hunk cut short by the end of what was diffed is not shown as if it were whole.
    if (!whole && !hunks.empty() && hunks.size() > 1) hunks.pop_back();

    out << "--- " << name << "\n+++ this run\n";
    std::size_t hunks_shown = 0;
    std::size_t lines_shown = 0;
    for (const Hunk& hunk : hunks) {
        if (hunks_shown == shown_hunks || (hunks_shown > 0 && lines_shown + hunk.changed > shown_lines)) break;
        std::size_t a_count = 0;
        std::size_t b_count = 0;
        for (std::size_t i = hunk.begin; i < hunk.end; ++i) {
            if (ops[i].edit != Edit::Add) ++a_count;
            if (ops[i].edit != Edit::Delete) ++b_count;
        }
        out << "@@ -" << range(ops[hunk.begin].a, a_count) << " +" << range(ops[hunk.begin].b, b_count) << " @@\n";
        std::size_t printed = 0;
        for (std::size_t i = hunk.begin; i < hunk.end; ++i) {
            const Op& op = ops[i];
            if (op.edit != Edit::Common && printed == shown_lines) {
                out << "... (the rest of this place is not shown)\n";
                break;
            }
            if (op.edit != Edit::Common) ++printed;
            const char mark = op.edit == Edit::Common ? ' ' : op.edit == Edit::Delete ? '-' : '+';
            out << mark << content::escaped(op.edit == Edit::Add ? b[op.b] : a[op.a]) << '\n';
        }
        ++hunks_shown;
        lines_shown += hunk.changed;
    }
    std::size_t more_lines = 0;
    for (std::size_t i = hunks_shown; i < hunks.size(); ++i) more_lines += hunks[i].changed;
    if (hunks_shown < hunks.size()) {
        out << (hunks.size() - hunks_shown) << " more " << (hunks.size() - hunks_shown == 1 ? "place differs" : "places differ")
            << " (" << more_lines << (more_lines == 1 ? " line" : " lines") << "), not shown.\n";
    }
    if (!whole) {
        out << "The traces differ over more than " << compared_lines << " lines from line " << result.first
            << "; only the first of them were compared in detail.\n";
    }
    out << "'" << name << "' has " << a.size() << (a.size() == 1 ? " line" : " lines") << ", this run's trace "
        << b.size() << ".\n";
    return result;
}

} // namespace app::play
