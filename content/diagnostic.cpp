// Findings about a content document, as messages print them.
#include "content/diagnostic.hpp"

#include <algorithm>

namespace content {

std::string format(const Diagnostic& diagnostic, std::string_view file) {
    std::string line = escaped(file);
    line += ": ";
    if (!diagnostic.place.empty()) line += diagnostic.place.str() + ": ";
    line += diagnostic.severity == Severity::Error ? "error: " : "warning: ";
    line += diagnostic.message;
    return line;
}

bool has_errors(const std::vector<Diagnostic>& diagnostics) noexcept {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

namespace {

std::string counted(std::size_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

} // namespace

std::vector<std::string> report(const std::vector<Diagnostic>& findings, std::string_view file) {
    std::vector<std::string> lines;
    lines.reserve(findings.size() + 1);
    std::size_t errors = 0;
    for (const Diagnostic& finding : findings) {
        lines.push_back(format(finding, file));
        errors += finding.severity == Severity::Error ? 1 : 0;
    }
    lines.push_back(escaped(file) + ": " + counted(errors, "error") + ", " + counted(findings.size() - errors, "warning"));
    return lines;
}

} // namespace content
