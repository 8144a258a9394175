// The checker: warnings about content as a whole (where navigation can go, and what the
// back key does), beyond the errors that make content unreadable.
#pragma once

#include <vector>

#include "content/diagnostic.hpp"
#include "content/model.hpp"

namespace content {

/// Warnings, each with the path it is about, ordered as the content is:
/// - screens that no sequence of taps, holds and back keys reaches from the start screen;
/// - screens on which the back key does nothing;
/// - screens from which pressing back again and again never reaches a screen that quits;
/// - loaders and back handlers whose screen the content does not have;
/// - loaders whose Load_ nothing calls;
/// - hold loaders whose hold calls nothing, on a control that a hold does nothing on;
/// - screen requests and back handlers that never take effect, because another request of
///   the same frame is carried out (the first one, or a quit).
/// The content need not be bound, but it should have no errors.
[[nodiscard]] std::vector<Diagnostic> check_content(const Content& content);

} // namespace content
