// Findings about a content document, as messages print them.
#include "content/diagnostic.hpp"

#include <algorithm>

namespace content {

// Turns findings into printed lines: report() passes each one through format() and closes with a
// single line, either the counts or stopped_line(). The file name is escaped here but a message is
// added as it stands, so text quoted in it has to be escaped beforehand.
std::string format(const Diagnostic& diagnostic, std::string_view file) {
    std::string line = escaped(file);
    line += ": ";
    if (!diagnostic.place.empty()) line += diagnostic.place.str() + ": ";
    line += diagnostic.severity == Severity::Error ? "error: " : "warning: ";
    line += diagnostic.message;
    return line;
}

// False for an empty list and for warnings alone.
bool has_errors(const std::vector<Diagnostic>& diagnostics) noexcept {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

namespace {

std::string counted(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

} // namespace

// The hint is joined on with no separator, so it must bring its own leading space or punctuation.
std::string stopped_line(std::string_view file, std::size_t max_errors, std::string_view hint) {
    return escaped(file) + ": more than " + counted(max_errors, "error") + "; reading stopped after the first " +
           std::to_string(max_errors) + std::string(hint);
}

std::vector<std::string> report(const std::vector<Diagnostic>& findings, std::string_view file,
                                std::size_t stopped_after, std::string_view hint) {
    std::vector<std::string> lines;
    // One extra for the closing line, which both branches below add.
    lines.reserve(findings.size() + 1);
    std::size_t errors = 0;
    for (const Diagnostic& finding : findings) {
        lines.push_back(format(finding, file));
        errors += finding.severity == Severity::Error ? 1 : 0;
    }
    if (stopped_after != 0) {
        lines.push_back(stopped_line(file, stopped_after, hint));
    } else {
        // Whatever is not an error counts as a warning, which holds while Severity has two values:
        // 5 findings with 1 error give "1 error, 4 warnings".
        lines.push_back(escaped(file) + ": " + counted(errors, "error") + ", " +
                        counted(findings.size() - errors, "warning"));
    }
    return lines;
}

} // namespace content
