// Writing content as JSON text, defaults left out.
#include "content/writer.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

namespace content {
namespace {

using Json = nlohmann::ordered_json;

// Turns content into JSON text with a fixed layout. Objects and components first become ordered
// JSON values, filled by walking the key table, so the table decides both the order and the
// spelling of the keys. Each object of a screen is then flattened to one line, while the lines
// around it are laid out by hand in write_content and write_objects. Nested children stay on the
// line of the object that holds them.
Json bindings_json(const std::vector<Binding>& bindings) {
    Json list = Json::array();
    for (const Binding& binding : bindings) list.push_back(binding.written());
    return list;
}

Json component_json(const ComponentSpec& component) {
    Json json = Json::object();
    for (const KeyInfo& key : content_keys) {
        // The table holds keys of several kinds in one list, and only those of a component belong
        // here.
        if (key.kind != KeyKind::Component) continue;
        const std::string text(key.text);
        switch (key.key) {
        case Key::Component_class_name: json[text] = component.class_name; break;
        case Key::Component_on_long_click:
            // The flag decides, not the list: a list that was given but is empty is written as [],
            // which keeps it apart from a missing key.
            if (component.has_on_long_click) json[text] = bindings_json(component.on_long_click);
            break;
        case Key::Component_dont_destroy:
            // An explicit false is written too, for the same reason.
            if (component.has_dont_destroy) json[text] = component.dont_destroy;
            break;
        default: break;
        }
    }
    return json;
}

// The keys in the order of the key table, those that hold their default left out.
Json object_json(const ObjectSpec& object) {
    Json json = Json::object();
    for (const KeyInfo& key : content_keys) {
        if (key.kind != KeyKind::Object) continue;
        const std::string text(key.text);
        switch (key.key) {
        // Written even when empty, unlike the label below.
        case Key::Object_name: json[text] = object.name; break;
        case Key::Object_label:
            if (!object.label.empty()) json[text] = object.label;
            break;
        case Key::Object_text:
            // The material is followed without a test, so an object must have one even if it holds
            // nothing.
            if (!object.material->text.empty()) json[text] = object.material->text;
            break;
        case Key::Object_picture:
            if (!object.material->picture.empty()) json[text] = object.material->picture;
            break;
        case Key::Object_alt:
            // Tests for presence and not for emptiness, so an empty alt is written as "" and stays
            // different from none.
            if (object.material->alt) json[text] = *object.material->alt;
            break;
        case Key::Object_components:
            if (!object.components.empty()) {
                // ordered_json keeps its members in a vector, so this reference lasts only until
                // json gets another key; the loop adds to the list alone.
                Json& components = json[text] = Json::array();
                for (const ComponentSpec& component : object.components) components.push_back(component_json(component));
            }
            break;
        case Key::Object_activate:
            if (!object.activate.empty()) json[text] = bindings_json(object.activate);
            break;
        case Key::Object_children:
            if (!object.children->empty()) {
                Json& children = json[text] = Json::array();
                // Recurses once for each level of children; each call fills a value of its own, so
                // the reference to the list stays good.
                for (const ObjectSpec& child : *object.children) children.push_back(object_json(child));
            }
            break;
        default: break;
        }
    }
    return json;
}

/// One line, with a space after each comma and colon: an object of a screen per line.
void write_compact(const Json& json, std::string& out) {
    if (json.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : json.items()) {
            if (!first) out += ", ";
            first = false;
            // An indent of -1 keeps the output on one line, and the replace handler writes U+FFFD
            // for bytes that are not UTF-8, where the default handler would throw.
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ": ";
            write_compact(value, out);
        }
        out += '}';
    } else if (json.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < json.size(); ++i) {
            if (i > 0) out += ", ";
            write_compact(json[i], out);
        }
        out += ']';
    } else {
        out += json.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string literal(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

/// A screen's objects, one a line, at the indent of the list's own line.
void write_objects(const std::vector<ObjectSpec>& objects, std::string_view indent, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The separator goes before each object, so no comma follows the last one.
        out += i == 0 ? "\n" : ",\n";
        out += indent;
        out += "  ";
        write_compact(object_json(objects[i]), out);
    }
    // An empty list stays "[]" on one line; otherwise the closing bracket gets a line of its own
    // at the list's indent.
    if (!objects.empty()) {
        out += '\n';
        out += indent;
    }
    out += ']';
}

} // namespace

std::string write_content(const Content& content) {
    std::string out = "{\n  \"start\": " + literal(content.start) + ",\n  \"screens\": {";
    bool first_screen = true;
    for (const auto& [name, screen] : content.screens) {
        out += first_screen ? "\n    " : ",\n    ";
        first_screen = false;
        out += literal(name) + ": ";
        if (screen.title.empty()) {
            // Without a title the screen is the bare list, its objects 6 spaces in; the list of a
            // titled screen sits one level deeper, its objects 8 spaces in.
            write_objects(screen.objects, "    ", out);
        } else {
            // A screen with a title is an object: its title, then its list of objects.
            out += "{\n      " + literal(key_text(Key::Screen_title)) + ": " + literal(screen.title) + ",\n      " +
                   literal(key_text(Key::Screen_objects)) + ": ";
            write_objects(screen.objects, "      ", out);
            out += "\n    }";
        }
    }
    // With no screens the brace closes on the line that opened it, giving "screens": {}.
    out += first_screen ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

} // namespace content
