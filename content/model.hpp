// Screen content as data: which objects, controls and components each screen carries,
// and which operations its controls and listener lists call.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/class_registry.hpp"

namespace content {

/// "Class.Operation": an operation of the first component of that class on the same object.
struct Binding {
    std::string class_name;
    std::string operation;

    // Filled when the content is bound to the registry.
    std::size_t component = 0; ///< index of the bound component within its object
    const host::Operation* resolved = nullptr;

    friend bool operator==(const Binding& a, const Binding& b) noexcept {
        return a.class_name == b.class_name && a.operation == b.operation;
    }
};

struct ComponentSpec {
    std::string class_name;
    std::optional<std::vector<Binding>> on_long_click; ///< `onLongClick`, hold loaders only
    std::optional<bool> dont_destroy;                  ///< `dontDestroy`, single-instance classes only

    const host::ClassInfo* resolved = nullptr; ///< filled when bound

    friend bool operator==(const ComponentSpec& a, const ComponentSpec& b) noexcept {
        return a.class_name == b.class_name && a.on_long_click == b.on_long_click &&
               a.dont_destroy == b.dont_destroy;
    }
};

struct ObjectSpec {
    std::string name;
    std::string label; ///< what the window shows; the name when the file gives none
    std::vector<ComponentSpec> components;
    std::vector<Binding> activate; ///< run when the control is activated (tapped)
    std::vector<ObjectSpec> children;

    friend bool operator==(const ObjectSpec&, const ObjectSpec&) = default;
};

/// A whole content document. Screens are keyed by catalogue name.
struct Content {
    std::string start = "main_menu";
    std::map<std::string, std::vector<ObjectSpec>, std::less<>> screens;

    friend bool operator==(const Content&, const Content&) = default;
};

/// The screen and object names printed in messages: `screens.main_menu[2].components[0].class`.
using JsonPath = std::string;

enum class Severity : unsigned char { Error, Warning };

/// One finding about a content document.
struct Diagnostic {
    Severity severity = Severity::Error;
    JsonPath path; ///< empty for the document as a whole
    std::string message;
};

/// The text with its control characters shown as escapes, safe to print: C0, DEL and bytes
/// that are no UTF-8 as \xNN, the C1 controls as \u00NN.
[[nodiscard]] std::string escaped(std::string_view text);

/// The text in single quotes for a message, escaped.
[[nodiscard]] std::string in_quotes(std::string_view text);

/// "FILE: PATH: error|warning: message" (the path left out when empty).
[[nodiscard]] std::string format(const Diagnostic& diagnostic, std::string_view file);

[[nodiscard]] bool has_errors(const std::vector<Diagnostic>& diagnostics) noexcept;

} // namespace content
