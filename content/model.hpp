// Screen content as data: which objects, controls and components each screen carries,
// and which operations its controls and listener lists call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/boxed.hpp"
#include "content/keys.hpp"
#include "content/name.hpp"
#include "content/place.hpp"
#include "content/small_list.hpp"
#include "host/class_registry.hpp"

namespace content {

/// "Class.Operation": an operation of the first component of that class on the same object.
struct Binding {
    Name class_name;
    Name operation;

    // Filled when the content is bound to the registry: indices, not a pointer, so that a
    // binding is 40 bytes (a 48-byte block of the allocator, not 64). operation_of gives the call.
    std::uint32_t component = 0;        ///< index of the bound component within its object
    std::uint32_t operation_index = unbound; ///< index of the operation among its class's operations

    static constexpr std::uint32_t unbound = 0xFFFFFFFF;
    [[nodiscard]] bool bound() const noexcept { return operation_index != unbound; }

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

// One position for each key of the kind, from the key table.
struct ComponentKeys {
#define COMPONENT_KEY(field, text, written) KeyPosition field = unread_key;
#include "content/keys.def"
    friend bool operator==(const ComponentKeys&, const ComponentKeys&) noexcept { return true; }
    /// Every key absent, as a read object starts.
    static ComponentKeys absent() noexcept {
        ComponentKeys keys;
#define COMPONENT_KEY(field, text, written) keys.field = absent_key;
#include "content/keys.def"
        return keys;
    }
};

struct ObjectKeys {
#define OBJECT_KEY(field, text, written) KeyPosition field = unread_key;
#include "content/keys.def"
    friend bool operator==(const ObjectKeys&, const ObjectKeys&) noexcept { return true; }
    static ObjectKeys absent() noexcept {
        ObjectKeys keys;
#define OBJECT_KEY(field, text, written) keys.field = absent_key;
#include "content/keys.def"
        return keys;
    }
};

struct ScreenKeys {
#define SCREEN_KEY(field, text, written) KeyPosition field = unread_key;
#include "content/keys.def"
    /// How the document wrote the screen: as its list of objects, or as an object with them.
    enum class Form : unsigned char { Unread, List, Object };
    Form form = Form::Unread;
    friend bool operator==(const ScreenKeys&, const ScreenKeys&) noexcept { return true; }
    static ScreenKeys absent() noexcept {
        ScreenKeys keys;
#define SCREEN_KEY(field, text, written) keys.field = absent_key;
#include "content/keys.def"
        return keys;
    }
};

struct ContentKeys {
#define DOCUMENT_KEY(field, text, written) KeyPosition field = unread_key;
#include "content/keys.def"
    std::map<std::string, KeyPosition, std::less<>> screen; ///< each screen's key in 'screens'
    friend bool operator==(const ContentKeys&, const ContentKeys&) noexcept { return true; }
};

struct ComponentSpec {
    Name class_name;
    std::vector<Binding> on_long_click{}; ///< `onLongClick`, hold loaders only: empty unless given
    // Whether each setting is given, and the value of `dontDestroy`: bits beside the keys, so
    // that a component is 56 bytes (a 64-byte block of the allocator, where an optional list
    // and an optional flag made it 72, an 80-byte block).
    bool has_on_long_click : 1 = false; ///< `onLongClick` given, which an empty list may be
    bool has_dont_destroy : 1 = false;  ///< `dontDestroy` given: single-instance classes only
    bool dont_destroy : 1 = false;      ///< its value; false when not given
    ComponentKeys keys{};

    const host::ClassInfo* resolved = nullptr; ///< filled when bound

    friend bool operator==(const ComponentSpec& a, const ComponentSpec& b) noexcept {
        return a.class_name == b.class_name && a.has_on_long_click == b.has_on_long_click &&
               a.on_long_click == b.on_long_click && a.has_dont_destroy == b.has_dont_destroy &&
               a.dont_destroy == b.dont_destroy;
    }
};

/// What an object shows besides its label, which few objects do.
struct Material {
    std::string text;    ///< a paragraph shown on the screen; empty when none
    std::string picture; ///< a picture's path, relative to the content file; empty when none
    std::optional<std::string> alt; ///< the words a screen reader says for the picture ("" for none)

    friend bool operator==(const Material&, const Material&) = default;
};

struct ObjectSpec {
    std::string name;
    std::string label{}; ///< what a control is called, a group's heading; empty when none is given
    SmallList<ComponentSpec> components{}; ///< nearly always one, kept in place
    std::vector<Binding> activate{}; ///< run when the control is activated (tapped)
    Boxed<std::vector<ObjectSpec>> children{}; ///< a group's objects, in content order
    Boxed<Material> material{};
    ObjectKeys keys{};

    friend bool operator==(const ObjectSpec&, const ObjectSpec&) = default;
};

// A content of a hundred thousand objects multiplies these: with a 64-bit pointer, a binding
// and a component fill 48- and 64-byte blocks of the allocator, and an object is its name,
// label, lists and keys. A field added to one of them costs its share of the read's peak.
static_assert(sizeof(void*) != 8 || (sizeof(Binding) <= 40 && sizeof(ComponentSpec) <= 56 && sizeof(ObjectSpec) <= 184),
              "the model's parts have grown: see what a large content's read costs (bench_read_content)");

/// The name under which a control is shown and announced: its label, else the words of its
/// picture, else its name.
[[nodiscard]] inline std::string_view shown_name(const ObjectSpec& object) noexcept {
    if (!object.label.empty()) return object.label;
    const Material& material = *object.material;
    if (!material.picture.empty() && material.alt && !material.alt->empty()) return *material.alt;
    return object.name;
}

/// The operation that a binding of the object calls; null while the content is not bound.
[[nodiscard]] inline const host::Operation* operation_of(const ObjectSpec& object, const Binding& binding) noexcept {
    if (!binding.bound() || binding.component >= object.components.size()) return nullptr;
    const host::ClassInfo* cls = object.components[binding.component].resolved;
    return cls != nullptr && binding.operation_index < cls->operations.size() ? &cls->operations[binding.operation_index]
                                                                               : nullptr;
}

/// Whether holding the object's control calls something: a hold loader of it has a bound
/// `onLongClick`. A hold loader bound through `activate` alone opens on a tap. Bound content only.
[[nodiscard]] inline bool holds(const ObjectSpec& object) noexcept {
    for (const ComponentSpec& component : object.components) {
        if (component.resolved != nullptr && component.resolved->role == host::Role::Hold && !component.on_long_click.empty())
            return true;
    }
    return false;
}

/// Whether an object is a control: it carries a component or an activation, so that a tap or
/// a hold may reach something.
[[nodiscard]] inline bool is_control(const ObjectSpec& object) noexcept {
    return !object.components.empty() || !object.activate.empty();
}

/// A screen: its title and its objects in content order.
struct ScreenSpec {
    std::string title; ///< shown in the top bar; empty when none is given (the screen's name is shown)
    std::vector<ObjectSpec> objects;
    ScreenKeys keys{};

    friend bool operator==(const ScreenSpec& a, const ScreenSpec& b) noexcept {
        return a.title == b.title && a.objects == b.objects;
    }
};

/// The place of a screen's list of objects: the screen's own place when the screen is written
/// as the list alone, else its key 'objects'. Content made in code is written as an object
/// when it has a title.
[[nodiscard]] inline bool written_as_list(const ScreenSpec& spec) noexcept {
    return spec.keys.form == ScreenKeys::Form::List || (spec.keys.form == ScreenKeys::Form::Unread && spec.title.empty());
}
[[nodiscard]] inline Place objects_place(const Place& screen, const ScreenSpec& spec) {
    return written_as_list(spec) ? screen : screen.key(key_text(Key::Screen_objects), spec.keys.objects);
}

/// A whole content document. Screens are keyed by catalogue name.
struct Content {
    std::string start = "main_menu";
    std::map<std::string, ScreenSpec, std::less<>> screens;
    ContentKeys keys{};

    friend bool operator==(const Content&, const Content&) = default;
};

} // namespace content
