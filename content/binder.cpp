// Binding content to the registry: every name is checked once, at load, and resolved.
#include "content/binder.hpp"

#include <array>
#include <charconv>
#include <unordered_set>

#include "content/utf8.hpp"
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
            path_.assign("screens.").append(screen);
            if (!navigation::contains(screen)) error(path_, in_quotes(screen) + " is no screen name of the catalogue");
            screen_ = screen;
            names_.clear();
            for (std::size_t i = 0; i < objects.size(); ++i) {
                const Into into(path_, "", i);
                bind_object(objects[i]);
            }
        }
        return std::move(found_);
    }

private:
    // The path of what is being bound grows and shrinks with the walk in one string: a path
    // of its own is made only where there is something to report.
    class Into {
    public:
        Into(std::string& path, std::string_view key, std::size_t i) : path_(path), size_(path.size()) {
            std::array<char, 24> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), i).ptr;
            path_.append(key).append(1, '[').append(digits.data(), end).append(1, ']');
        }
        Into(const Into&) = delete;
        Into& operator=(const Into&) = delete;
        ~Into() { path_.resize(size_); }

    private:
        std::string& path_;
        std::size_t size_;
    };

    [[nodiscard]] JsonPath at(std::string_view key) const { return path_ + std::string(key); }

    void error(JsonPath path, std::string message) {
        found_.push_back(Diagnostic{Severity::Error, std::move(path), std::move(message)});
    }

    void bind_object(ObjectSpec& object) {
        if (!is_object_name(object.name)) {
            error(at(".name"), "the object name " + in_quotes(object.name) +
                                   " must be 1 to 64 letters, digits, '_', '-' or '.'");
        } else if (!names_.insert(object.name).second) {
            error(at(".name"), "a second object named " + in_quotes(object.name) + " on screen " + in_quotes(screen_) +
                                   "; object names are unique on their screen, children included");
        }
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const Into into(path_, ".components", i);
            bind_component(object.components[i]);
        }
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            ComponentSpec& component = object.components[i];
            if (!component.on_long_click || component.resolved == nullptr) continue;
            auto& list = *component.on_long_click;
            const Into into_component(path_, ".components", i);
            for (std::size_t k = 0; k < list.size(); ++k) {
                const Into into(path_, ".onLongClick", k);
                bind_call(list[k], object);
            }
        }
        for (std::size_t k = 0; k < object.activate.size(); ++k) {
            const Into into(path_, ".activate", k);
            bind_call(object.activate[k], object);
        }
        for (std::size_t i = 0; i < object.children.size(); ++i) {
            const Into into(path_, ".children", i);
            bind_object(object.children[i]);
        }
    }

    void bind_component(ComponentSpec& component) {
        auto found = registry_.lookup(component.class_name);
        if (!found) {
            error(at(".class"), escaped(found.error));
            return;
        }
        component.resolved = found.value;
        if (component.on_long_click && component.resolved->long_click == nullptr) {
            error(at(".onLongClick"), "class " + in_quotes(component.class_name) +
                                          " has no onLongClick setting; only hold loaders have one");
        }
        if (component.dont_destroy && component.resolved->dont_destroy == nullptr) {
            error(at(".dontDestroy"), "class " + in_quotes(component.class_name) +
                                          " has no dontDestroy setting; only single-instance classes have one");
        }
    }

    void bind_call(Binding& binding, const ObjectSpec& object) {
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const ComponentSpec& component = object.components[i];
            if (component.class_name != binding.class_name) continue;
            if (component.resolved == nullptr) return; // its class error is reported already
            auto op = host::ClassRegistry::lookup_operation(*component.resolved, binding.operation);
            if (!op) {
                error(path_, escaped(op.error));
                return;
            }
            binding.component = i;
            binding.resolved = op.value;
            return;
        }
        error(path_, "the binding " + in_quotes(binding.class_name + "." + binding.operation) +
                        " names no component of this object; the object carries no " +
                        in_quotes(binding.class_name));
    }

    const host::ClassRegistry& registry_;
    std::vector<Diagnostic> found_;
    std::string screen_;
    std::string path_;
    // Views of the names in the content, which outlives the binding.
    std::unordered_set<std::string_view> names_;
};

} // namespace

std::vector<Diagnostic> bind(Content& content, const host::ClassRegistry& registry) {
    return Binder(registry).run(content);
}

std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const detail::Utf8 character = detail::utf8_at(text, i);
        const std::size_t length = character.length;
        if (!character.problem.empty() || byte < 0x20 || byte == 0x7F) {
            // A control byte, or a byte that is no UTF-8 (a message may quote a cut-off character).
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls: a terminal takes U+009B for the start of an
            // escape sequence, just as it does ESC [.
            const auto low = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += hex[low >> 4];
            out += hex[low & 0xF];
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string in_quotes(std::string_view text) { return "'" + escaped(text) + "'"; }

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
