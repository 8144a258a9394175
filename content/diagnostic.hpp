// Findings about a content document: errors that make it unreadable and warnings about it
// as a whole, each at its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/escape.hpp"
#include "content/place.hpp"

namespace content {

enum class Severity : unsigned char { Error, Warning };

/// One finding about a content document.
struct Diagnostic {
    Severity severity = Severity::Error;
    Place place; ///< the document as a whole when empty
    std::string message;
};

/// "FILE: PLACE: error|warning: message" (the place left out when empty), the file name
/// escaped as every quoted text is.
[[nodiscard]] std::string format(const Diagnostic& diagnostic, std::string_view file);

[[nodiscard]] bool has_errors(const std::vector<Diagnostic>& diagnostics) noexcept;

/// What `screens check` prints about a document, one line each: every finding as format()
/// writes it, then the summary "FILE: N errors, M warnings".
[[nodiscard]] std::vector<std::string> report(const std::vector<Diagnostic>& findings, std::string_view file);

} // namespace content
