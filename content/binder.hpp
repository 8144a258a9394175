// Checking content against the catalogue and the class registry, and resolving every
// class and operation name to what the runtime calls.
#pragma once

#include <functional>
#include <vector>

#include "content/diagnostic.hpp"
#include "content/model.hpp"
#include "host/class_registry.hpp"

namespace content {

/// The registry of every class that content may name: navigation and links.
[[nodiscard]] const host::ClassRegistry& class_registry();

/// Checks the rules that make content loadable (screen keys are catalogue names, `start` is
/// one of the screens, object names are unique on their screen and well formed, classes and
/// operations exist, settings only on classes that have them) and, where there is no
/// error, fills in the resolved pointers. Returns every error found, each at its place (by
/// the key positions that the content holds), in the order of the walk.
[[nodiscard]] std::vector<Diagnostic> bind(Content& content,
                                           const host::ClassRegistry& registry = class_registry());
/// The same, handing each error to `report` as it is found; the walk stops where `report`
/// gives false.
void bind(Content& content, const host::ClassRegistry& registry, const std::function<bool(Diagnostic)>& report);

/// Whether an object name may be used: 1 to 64 characters of letters, digits, '_', '-', '.'.
[[nodiscard]] bool is_object_name(std::string_view name) noexcept;

} // namespace content
