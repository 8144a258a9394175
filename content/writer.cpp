// Writing content as JSON text, defaults left out.
#include "content/writer.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

namespace content {
namespace {

using Json = nlohmann::ordered_json;

Json bindings_json(const std::vector<Binding>& bindings) {
    Json list = Json::array();
    for (const Binding& binding : bindings) list.push_back(binding.written());
    return list;
}

Json object_json(const ObjectSpec& object) {
    Json json = Json::object();
    json["name"] = object.name;
    if (object.label != object.name) json["label"] = object.label;
    if (!object.components.empty()) {
        Json components = Json::array();
        for (const ComponentSpec& component : object.components) {
            Json entry = Json::object();
            entry["class"] = component.class_name;
            if (component.on_long_click) entry["onLongClick"] = bindings_json(*component.on_long_click);
            if (component.dont_destroy) entry["dontDestroy"] = *component.dont_destroy;
            components.push_back(std::move(entry));
        }
        json["components"] = std::move(components);
    }
    if (!object.activate.empty()) json["activate"] = bindings_json(object.activate);
    if (!object.children.empty()) {
        Json children = Json::array();
        for (const ObjectSpec& child : object.children) children.push_back(object_json(child));
        json["children"] = std::move(children);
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

} // namespace

std::string write_content(const Content& content) {
    std::string out = "{\n  \"start\": " + literal(content.start) + ",\n  \"screens\": {";
    bool first_screen = true;
    for (const auto& [screen, objects] : content.screens) {
        out += first_screen ? "\n    " : ",\n    ";
        first_screen = false;
        out += literal(screen) + ": [";
        for (std::size_t i = 0; i < objects.size(); ++i) {
            out += i == 0 ? "\n      " : ",\n      ";
            write_compact(object_json(objects[i]), out);
        }
        out += objects.empty() ? "]" : "\n    ]";
    }
    out += first_screen ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

} // namespace content
