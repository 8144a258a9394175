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

} // namespace content
