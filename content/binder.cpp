// Binding content to the registry: every name is checked once, at load, and resolved.
#include "content/binder.hpp"

#include <set>

#include "links/link_loaders.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/classes.hpp"

namespace content {

const host::ClassRegistry& class_registry() {
    static const host::ClassRegistry registry{navigation::class_table(), links::class_table()};
    return registry;
}

bool is_object_name(std::string_view name) noexcept {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

class Binder {
public:
    explicit Binder(const host::ClassRegistry& registry) : registry_(registry) {}

    std::vector<Diagnostic> run(Content& content) {
        if (!content.screens.contains(content.start))
            error("start", "the start screen " + in_quotes(content.start) + " is not one of the screens");
        for (auto& [screen, objects] : content.screens) {
            const JsonPath path = "screens." + screen;
            if (!navigation::contains(screen)) error(path, in_quotes(screen) + " is no screen name of the catalogue");
            screen_ = screen;
            names_.clear();
            for (std::size_t i = 0; i < objects.size(); ++i) bind_object(objects[i], path + index(i));
        }
        return std::move(found_);
    }

private:
    static std::string index(std::size_t i) { return "[" + std::to_string(i) + "]"; }

    void error(JsonPath path, std::string message) {
        found_.push_back(Diagnostic{Severity::Error, std::move(path), std::move(message)});
    }

    void bind_object(ObjectSpec& object, const JsonPath& path) {
        if (!is_object_name(object.name)) {
            error(path + ".name", "the object name " + in_quotes(object.name) +
                                      " must be 1 to 64 letters, digits, '_', '-' or '.'");
        } else if (!names_.insert(object.name).second) {
            error(path + ".name", "a second object named " + in_quotes(object.name) + " on screen " + in_quotes(screen_) +
                                      "; object names are unique on their screen, children included");
        }
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            bind_component(object.components[i], path + ".components" + index(i));
        }
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            ComponentSpec& component = object.components[i];
            if (!component.on_long_click || component.resolved == nullptr) continue;
            auto& list = *component.on_long_click;
            for (std::size_t k = 0; k < list.size(); ++k) {
                bind_call(list[k], object, path + ".components" + index(i) + ".onLongClick" + index(k));
            }
        }
        for (std::size_t k = 0; k < object.activate.size(); ++k) {
            bind_call(object.activate[k], object, path + ".activate" + index(k));
        }
        for (std::size_t i = 0; i < object.children.size(); ++i) {
            bind_object(object.children[i], path + ".children" + index(i));
        }
    }

    void bind_component(ComponentSpec& component, const JsonPath& path) {
        auto found = registry_.lookup(component.class_name);
        if (!found) {
            error(path + ".class", found.error);
            return;
        }
        component.resolved = found.value;
        if (component.on_long_click && component.resolved->long_click == nullptr) {
            error(path + ".onLongClick", "class " + in_quotes(component.class_name) +
                                             " has no onLongClick setting; only hold loaders have one");
        }
        if (component.dont_destroy && component.resolved->dont_destroy == nullptr) {
            error(path + ".dontDestroy", "class " + in_quotes(component.class_name) +
                                             " has no dontDestroy setting; only single-instance classes have one");
        }
    }

    void bind_call(Binding& binding, const ObjectSpec& object, const JsonPath& path) {
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const ComponentSpec& component = object.components[i];
            if (component.class_name != binding.class_name) continue;
            if (component.resolved == nullptr) return; // its class error is reported already
            auto op = host::ClassRegistry::lookup_operation(*component.resolved, binding.operation);
            if (!op) {
                error(path, op.error);
                return;
            }
            binding.component = i;
            binding.resolved = op.value;
            return;
        }
        error(path, "the binding " + in_quotes(binding.class_name + "." + binding.operation) +
                        " names no component of this object; the object carries no " +
                        in_quotes(binding.class_name));
    }

    const host::ClassRegistry& registry_;
    std::vector<Diagnostic> found_;
    std::string screen_;
    std::set<std::string, std::less<>> names_;
};

} // namespace

std::vector<Diagnostic> bind(Content& content, const host::ClassRegistry& registry) {
    return Binder(registry).run(content);
}

std::string in_quotes(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string format(const Diagnostic& diagnostic, std::string_view file) {
    std::string line(file);
    line += ": ";
    if (!diagnostic.path.empty()) line += diagnostic.path + ": ";
    line += diagnostic.severity == Severity::Error ? "error: " : "warning: ";
    line += diagnostic.message;
    return line;
}

bool has_errors(const std::vector<Diagnostic>& diagnostics) noexcept {
    for (const Diagnostic& d : diagnostics) {
        if (d.severity == Severity::Error) return true;
    }
    return false;
}

} // namespace content
