// Findings about a content document: errors that make it unreadable and warnings about it
// as a whole, each at its place.
#pragma once

#include <cstddef>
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

/// The line that ends the errors of a document whose reading stopped after its first
/// `max_errors`: "FILE: more than N errors; reading stopped after the first N", then `hint`.
[[nodiscard]] std::string stopped_line(std::string_view file, std::size_t max_errors, std::string_view hint = {});

/// What `screens check` prints about a document, one line each: every finding as format()
/// writes it, then the summary "FILE: N errors, M warnings", or when the reading stopped
/// after the first `stopped_after` errors, stopped_line() in its place.
[[nodiscard]] std::vector<std::string> report(const std::vector<Diagnostic>& findings, std::string_view file,
                                              std::size_t stopped_after = 0, std::string_view hint = {});

} // namespace content
