// Screen content as data: which objects, controls and components each screen carries,
// and which operations its controls and listener lists call.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/name.hpp"
#include "content/place.hpp"
#include "host/class_registry.hpp"

namespace content {

/// "Class.Operation": an operation of the first component of that class on the same object.
struct Binding {
    Name class_name;
    Name operation;

    // Filled when the content is bound to the registry.
    std::size_t component = 0; ///< index of the bound component within its object
    const host::Operation* resolved = nullptr;

    /// The binding as content writes it: "Class.Operation".
    [[nodiscard]] std::string written() const {
        std::string text(class_name.view());
        text += '.';
        text += operation.view();
        return text;
    }

    friend bool operator==(const Binding& a, const Binding& b) noexcept {
        return a.class_name == b.class_name && a.operation == b.operation;
    }
};

// Where the keys of a JSON object stood among its keys in the document that it was read from,
// so that findings about them are placed in document order (see Place): absent_key for a key
// that the object does not have, unread_key in content made in code. Where a thing was read
// from does not make it other content, so these always compare equal.

struct ComponentKeys {
    KeyPosition class_name = unread_key;
    KeyPosition on_long_click = unread_key;
    KeyPosition dont_destroy = unread_key;
    friend bool operator==(const ComponentKeys&, const ComponentKeys&) noexcept { return true; }
};

struct ObjectKeys {
    KeyPosition name = unread_key;
    KeyPosition label = unread_key;
    KeyPosition components = unread_key;
    KeyPosition activate = unread_key;
    KeyPosition children = unread_key;
    friend bool operator==(const ObjectKeys&, const ObjectKeys&) noexcept { return true; }
};

struct ContentKeys {
    KeyPosition start = unread_key;
    KeyPosition screens = unread_key;
    std::map<std::string, KeyPosition, std::less<>> screen; ///< each screen's key in 'screens'
    friend bool operator==(const ContentKeys&, const ContentKeys&) noexcept { return true; }
};

struct ComponentSpec {
    Name class_name;
    std::optional<std::vector<Binding>> on_long_click; ///< `onLongClick`, hold loaders only
    std::optional<bool> dont_destroy;                  ///< `dontDestroy`, single-instance classes only

    const host::ClassInfo* resolved = nullptr; ///< filled when bound
    ComponentKeys keys{};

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
    ObjectKeys keys{};

    friend bool operator==(const ObjectSpec&, const ObjectSpec&) = default;
};

/// A whole content document. Screens are keyed by catalogue name.
struct Content {
    std::string start = "main_menu";
    std::map<std::string, std::vector<ObjectSpec>, std::less<>> screens;
    ContentKeys keys{};

    friend bool operator==(const Content&, const Content&) = default;
};

} // namespace content
