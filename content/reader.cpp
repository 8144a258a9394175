// Reading content documents with precise errors.
//
// [SECTION] Scan      size, nesting, UTF-8 and NUL bytes, checked before the parser sees the text
// [SECTION] Parse     syntax errors by line and column; keys given twice
// [SECTION] Schema    every key and type of the format
// [SECTION] Reading   the schema, then the binder, all findings in document order
#include "content/reader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "content/text_file.hpp"
#include "content/utf8.hpp"

namespace content {
namespace {

using Json = nlohmann::ordered_json;

using detail::hex_byte;
using detail::Utf8;
using detail::utf8_at;

/// The text as a JSON string literal, pure ASCII: NUL shows as \u0000.
std::string json_literal(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
}

/// The start of a long text, cut at a character boundary.
std::string_view shortened(std::string_view text, std::size_t limit = 40) noexcept {
    if (text.size() <= limit) return text;
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0U) == 0x80U) --limit;
    return text.substr(0, limit);
}

Diagnostic error_at(const Place& place, std::string message) {
    return Diagnostic{Severity::Error, place, std::move(message)};
}

ReadResult refused(std::string message) {
    ReadResult result;
    result.diagnostics.push_back(Diagnostic{Severity::Error, {}, std::move(message)});
    return result;
}

// [SECTION] Scan

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1; ///< in characters, not bytes
};

std::string line_and_column(TextPosition at) {
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

/// What the scan found: why the text is no document to parse (nesting too deep, or a byte that
/// is no UTF-8), and where its first NUL byte is. The parser would take a NUL for the end of
/// the text, so the scan ends there and the parser reads only the text before it.
struct Scanned {
    std::optional<std::string> problem;
    std::size_t nul = std::string_view::npos;
};

Scanned scan(std::string_view text) {
    TextPosition at;
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8 character = utf8_at(text, i);
        if (!character.problem.empty()) return {line_and_column(at) + ": invalid UTF-8: " + character.problem};
        const char c = text[i];
        if (c == '\0') return {std::nullopt, i};
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_nesting_depth) {
                return {line_and_column(at) + ": lists and objects nest deeper than " +
                        std::to_string(max_nesting_depth) + " levels; the document is not read"};
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
        i += character.length;
    }
    return {};
}

/// The line and column of a byte offset (the text before it is valid UTF-8).
TextPosition position_of(std::string_view text, std::size_t offset) {
    TextPosition at;
    offset = std::min(offset, text.size());
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            ++at.column;
        }
    }
    return at;
}

// [SECTION] Parse

/// The parser's message without its own tag and byte-counted position, escaped: it quotes the
/// bytes it last read, which may be anything.
std::string parser_message(const std::string& what) {
    std::string_view message = what;
    if (message.starts_with("[json.exception.")) {
        if (const auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    if (message.starts_with("parse error at line ")) {
        if (const auto column = message.find(", column "); column != std::string_view::npos) {
            if (const auto colon = message.find(": ", column); colon != std::string_view::npos) {
                message.remove_prefix(colon + 2);
            }
        }
    }
    return escaped(message);
}

/// Builds the document from the parser's events. Objects keep their keys in document order
/// and nothing is searched while building, so a large document costs no more than its size;
/// a key given twice is reported, and its second value left out.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& /*text*/) { return value(Json(v)); }
    bool string(Json::string_t& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Frame& top = frames_.back();
        if (top.json == nullptr) return true;
        const auto [it, added] = top.keys.try_emplace(name, top.keys.size());
        if (!added) {
            found_.push_back(error_at(top.place.key(name, it->second),
                                      "the key " + in_quotes(name) + " is given twice in one object"));
        }
        top.key = std::move(name);
        top.duplicate = !added;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& /*last_token*/, const nlohmann::detail::exception& e) {
        error_position_ = position;
        error_ = e.what();
        return false;
    }

    /// The parser's message, when it stopped, and the bytes it had read by then.
    [[nodiscard]] const std::optional<std::string>& error() const noexcept { return error_; }
    [[nodiscard]] std::size_t error_position() const noexcept { return error_position_; }
    [[nodiscard]] std::vector<Diagnostic> take_findings() { return std::move(found_); }

private:
    using Members = Json::object_t::Container;

    struct Frame {
        Json* json = nullptr; ///< nullptr inside a value that is left out
        Place place;
        std::unordered_map<std::string, std::size_t> keys; ///< each key's position, in an object
        std::string key;                                   ///< the key whose value comes next
        bool duplicate = false;
    };

    /// Where the next value goes, or nullptr when it is left out.
    Json* slot() {
        if (frames_.empty()) return &root_;
        Frame& top = frames_.back();
        if (top.json == nullptr) return nullptr;
        if (top.json->is_array()) {
            top.json->push_back(Json());
            return &top.json->back();
        }
        if (top.duplicate) return nullptr;
        // The key is known to be new: append it without the search that insertion would make.
        auto& members = static_cast<Members&>(top.json->get_ref<Json::object_t&>());
        members.emplace_back(top.key, Json());
        return &members.back().second;
    }

    bool value(Json&& v) {
        if (Json* at = slot()) *at = std::move(v);
        return true;
    }

    bool open(Json&& container) {
        Place place;
        if (!frames_.empty() && frames_.back().json != nullptr) {
            const Frame& top = frames_.back();
            place = top.json->is_array() ? top.place.at(top.json->size()) : top.place.key(top.key, top.keys.at(top.key));
        }
        Json* at = slot();
        if (at != nullptr) *at = std::move(container);
        frames_.push_back(Frame{at, std::move(place), {}, {}, false});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Frame> frames_;
    std::vector<Diagnostic> found_;
    std::optional<std::string> error_;
    std::size_t error_position_ = 0;
};

// [SECTION] Schema

std::string described(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        const std::string_view start = shortened(text);
        return "the string " + json_literal(start) + (start.size() < text.size() ? "..." : "");
    }
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::null: return "null";
    default: return "the number " + value.dump();
    }
}

/// The edit distance, for suggesting a key that was meant.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string unknown_key(std::string_view key, std::string_view what, std::initializer_list<std::string_view> keys) {
    std::string message = "unknown key " + in_quotes(key) + "; " + std::string(what) + " has only the keys ";
    std::string_view suggestion;
    std::size_t best = 3;
    std::size_t i = 0;
    for (std::string_view known : keys) {
        message += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + in_quotes(known);
        ++i;
        if (const std::size_t d = distance(key, known); d < best) {
            best = d;
            suggestion = known;
        }
    }
    if (!suggestion.empty()) message += " (did you mean " + in_quotes(suggestion) + "?)";
    return message;
}

/// Why a text cannot be a name: a NUL or another control character in it, if any.
std::optional<std::string> control_character_in(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0) return "contains a NUL character (\\u0000) at byte " + std::to_string(i);
        if (byte < 0x20 || byte == 0x7F) {
            return "contains the control character " + hex_byte(byte) + " at byte " + std::to_string(i);
        }
    }
    return std::nullopt;
}

// [SECTION] Reading

class Reader {
public:
    Reader(const Json& document, std::vector<Diagnostic> found) : document_(document), found_(std::move(found)) {}

    ReadResult run(const host::ClassRegistry& registry) {
        Content content;
        const bool bindable = read_root(content);
        if (bindable) {
            for (Diagnostic& diagnostic : bind(content, registry)) {
                if (!tainted(diagnostic.place)) found_.push_back(std::move(diagnostic));
            }
        }
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.place < b.place; });
        ReadResult result;
        result.diagnostics = std::move(found_);
        if (result.diagnostics.empty()) result.content = std::move(content);
        return result;
    }

private:
    void fail(const Place& place, std::string message) { found_.push_back(error_at(place, std::move(message))); }

    // A binder finding at a place whose fault is reported already is left out: exact places
    // for one value, subtrees for a value that stands in for something unreadable.
    void taint(const Place& place) { tainted_.insert(place); }
    void taint_below(const Place& place) { tainted_below_.insert(place); }

    [[nodiscard]] bool tainted(const Place& place) const {
        if (tainted_.contains(place)) return true;
        if (tainted_below_.empty()) return false;
        for (std::size_t levels = 0; levels <= place.depth(); ++levels) {
            if (tainted_below_.contains(place.first(levels))) return true;
        }
        return false;
    }

    /// A string value, or an error that says why not.
    std::optional<std::string> text(const Json& value, const Place& place, std::string_view what) {
        if (!value.is_string()) {
            fail(place, std::string(what) + " must be a string, not " + described(value));
            return std::nullopt;
        }
        return value.get<std::string>();
    }

    /// A string for a name: no NUL, no control characters.
    std::optional<std::string> name_text(const Json& value, const Place& place, std::string_view what) {
        std::optional<std::string> name = text(value, place, what);
        if (!name) return std::nullopt;
        if (auto problem = control_character_in(*name)) {
            fail(place, std::string(what) + " " + json_literal(shortened(*name)) + " " + *problem);
            return std::nullopt;
        }
        return name;
    }

    /// Reads a name; one that cannot be read is reported, and kept from the binder.
    bool read_name(const Json& value, const Place& place, std::string_view what, std::string& name) {
        std::optional<std::string> read = name_text(value, place, what);
        if (!read) {
            taint(place);
            return false;
        }
        name = std::move(*read);
        return true;
    }

    bool read_root(Content& content) {
        const Place root;
        if (!document_.is_object()) {
            fail(root, "a content document is an object with the keys 'start' and 'screens', not " +
                           described(document_));
            return false;
        }
        content.keys.start = absent_key;
        content.keys.screens = absent_key;
        const Json* screens = nullptr;
        std::optional<Place> screens_place;
        std::size_t position = 0;
        for (const auto& [key, value] : document_.items()) {
            const Place place = root.key(key, position++);
            if (key == "start") {
                content.keys.start = static_cast<KeyPosition>(position - 1);
                read_name(value, place, "the start screen", content.start);
            } else if (key == "screens") {
                content.keys.screens = static_cast<KeyPosition>(position - 1);
                screens_place = place;
                if (value.is_object()) {
                    screens = &value;
                } else {
                    fail(place, "'screens' must be an object of screen name to list of objects, not " + described(value));
                }
            } else if (key == "$schema") {
                // The schema that editors check the document against; the reader has its own.
                if (!value.is_string()) fail(place, "'$schema' must be a string, the URI of a JSON Schema, not " + described(value));
            } else {
                fail(place, unknown_key(key, "a content document", {"start", "screens"}));
            }
        }
        if (!screens_place) {
            fail(root, "the key 'screens' is missing; a content document needs the screens it has");
            return false;
        }
        if (screens == nullptr) return false;
        position = 0;
        for (const auto& [key, value] : screens->items()) {
            content.keys.screen.emplace(key, static_cast<KeyPosition>(position));
            const Place place = screens_place->key(key, position++);
            if (auto problem = control_character_in(key)) {
                fail(place, "the screen name " + json_literal(shortened(key)) + " " + *problem);
                taint(place);
            }
            std::vector<ObjectSpec>& objects = content.screens[key];
            if (!value.is_array()) {
                fail(place, "a screen must be a list of objects, not " + described(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i) objects.push_back(read_object(value[i], place.at(i)));
        }
        return true;
    }

    ObjectSpec read_object(const Json& value, const Place& place) {
        ObjectSpec object;
        if (!value.is_object()) {
            fail(place, "an object on a screen must be a JSON object with a 'name', not " + described(value));
            taint_below(place);
            return object;
        }
        object.keys = ObjectKeys{absent_key, absent_key, absent_key, absent_key, absent_key};
        const Json* label = nullptr;
        Place label_place;
        bool broken_component = false;
        std::size_t position = 0;
        for (const auto& [key, field] : value.items()) {
            const auto here = static_cast<KeyPosition>(position);
            const Place at = place.key(key, position++);
            if (key == "name") {
                object.keys.name = here;
                read_name(field, at, "the object name", object.name);
            } else if (key == "label") {
                object.keys.label = here;
                label = &field;
                label_place = at;
            } else if (key == "components") {
                object.keys.components = here;
                if (!list(field, at, "'components'")) continue;
                object.components.reserve(field.size());
                for (std::size_t i = 0; i < field.size(); ++i) {
                    bool broken = false;
                    object.components.push_back(read_component(field[i], at.at(i), broken));
                    broken_component = broken_component || broken;
                }
            } else if (key == "activate") {
                object.keys.activate = here;
                if (!list(field, at, "'activate'")) continue;
                for (std::size_t k = 0; k < field.size(); ++k) object.activate.push_back(read_binding(field[k], at.at(k)));
            } else if (key == "children") {
                object.keys.children = here;
                if (!list(field, at, "'children'")) continue;
                for (std::size_t i = 0; i < field.size(); ++i) {
                    object.children.push_back(read_object(field[i], at.at(i)));
                }
            } else {
                fail(at, unknown_key(key, "an object", {"name", "label", "components", "activate", "children"}));
            }
        }
        if (object.keys.name == absent_key) {
            fail(place, "the object has no 'name'; every object needs one");
            taint(place.key("name", absent_key));
        }
        object.label = object.name;
        if (label != nullptr) read_label(*label, label_place, object.label);
        if (broken_component) taint_calls_to_unreadable(object, place);
        return object;
    }

    // A call whose class matches no readable component of its object may be meant for the
    // component that could not be read: the binder's "no such component" would only repeat that.
    void taint_calls_to_unreadable(const ObjectSpec& object, const Place& place) {
        auto unmatched = [&](const Binding& binding) {
            return std::none_of(object.components.begin(), object.components.end(),
                                [&](const ComponentSpec& c) { return c.class_name == binding.class_name; });
        };
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const auto& on_long_click = object.components[i].on_long_click;
            if (!on_long_click) continue;
            const Place list = place.key("components", object.keys.components).at(i).key("onLongClick", object.components[i].keys.on_long_click);
            for (std::size_t k = 0; k < on_long_click->size(); ++k) {
                if (unmatched((*on_long_click)[k])) taint(list.at(k));
            }
        }
        const Place activate = place.key("activate", object.keys.activate);
        for (std::size_t k = 0; k < object.activate.size(); ++k) {
            if (unmatched(object.activate[k])) taint(activate.at(k));
        }
    }

    void read_label(const Json& value, const Place& place, std::string& label) {
        std::optional<std::string> shown = name_text(value, place, "the label");
        if (!shown) return;
        if (shown->empty()) {
            fail(place, "the label is empty; leave it out to show the object's name");
            return;
        }
        label = std::move(*shown);
    }

    bool list(const Json& value, const Place& place, std::string_view what) {
        if (value.is_array()) return true;
        fail(place, std::string(what) + " must be a list, not " + described(value));
        return false;
    }

    ComponentSpec read_component(const Json& value, const Place& place, bool& broken) {
        ComponentSpec component;
        if (!value.is_object()) {
            fail(place, "a component must be a JSON object with a 'class', not " + described(value));
            taint_below(place);
            broken = true;
            return component;
        }
        component.keys = ComponentKeys{absent_key, absent_key, absent_key};
        std::size_t position = 0;
        for (const auto& [key, field] : value.items()) {
            const auto here = static_cast<KeyPosition>(position);
            const Place at = place.key(key, position++);
            if (key == "class") {
                component.keys.class_name = here;
                broken = !read_name(field, at, "the class name", component.class_name) || broken;
            } else if (key == "onLongClick") {
                // The setting stands even when its value is unreadable, so that the binder
                // still says whether the class has it.
                component.keys.on_long_click = here;
                component.on_long_click.emplace();
                if (!list(field, at, "'onLongClick'")) continue;
                for (std::size_t k = 0; k < field.size(); ++k) {
                    component.on_long_click->push_back(read_binding(field[k], at.at(k)));
                }
            } else if (key == "dontDestroy") {
                component.keys.dont_destroy = here;
                component.dont_destroy = false;
                if (field.is_boolean()) {
                    component.dont_destroy = field.get<bool>();
                } else {
                    fail(at, "'dontDestroy' must be true or false, not " + described(field));
                }
            } else {
                fail(at, unknown_key(key, "a component", {"class", "onLongClick", "dontDestroy"}));
            }
        }
        if (component.keys.class_name == absent_key) {
            fail(place, "the component has no 'class'; every component needs one");
            taint(place.key("class", absent_key));
            broken = true;
        }
        return component;
    }

    Binding read_binding(const Json& value, const Place& place) {
        Binding binding;
        std::optional<std::string> call = name_text(value, place, "a binding");
        if (!call) {
            taint(place);
            return binding;
        }
        const auto dot = call->find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == call->size()) {
            fail(place, "the binding " + in_quotes(*call) + " must have the form \"Class.Operation\"");
            taint(place);
            return binding;
        }
        binding.class_name = call->substr(0, dot);
        binding.operation = call->substr(dot + 1);
        return binding;
    }

    const Json& document_;
    std::vector<Diagnostic> found_;
    std::set<Place> tainted_;
    std::set<Place> tainted_below_;
};

} // namespace

ReadResult read_content(std::string_view text, const host::ClassRegistry& registry) {
    if (text.size() > max_document_size) return refused(too_large(text.size(), document_limit));
    const Scanned scanned = scan(text);
    if (scanned.problem) return refused(*scanned.problem);
    const std::string_view parsed = text.substr(0, scanned.nul);
    Json document;
    DocumentBuilder builder(document);
    const bool complete = Json::sax_parse(parsed.begin(), parsed.end(), &builder) && !builder.error();
    // The parser counts the bytes it has read, the one at fault included; its end of input
    // before a NUL is the NUL's fault.
    const std::size_t position = builder.error_position();
    const std::size_t offset = position > 0 ? position - 1 : 0;
    if (scanned.nul != std::string_view::npos && (complete || offset >= parsed.size())) {
        return refused(line_and_column(position_of(text, scanned.nul)) +
                       ": syntax error: a NUL byte (0x00), which JSON text never holds; a string may hold "
                       "one written as \\u0000");
    }
    if (!complete) {
        return refused(line_and_column(position_of(text, offset)) + ": " +
                       parser_message(builder.error().value_or("the document is no JSON")));
    }
    return Reader(document, builder.take_findings()).run(registry);
}

ReadResult read_content_file(const std::string& path, const host::ClassRegistry& registry) {
    TextRead read = read_text_file(path, document_limit);
    if (!read.text) return refused(std::move(read.error));
    return read_content(*read.text, registry);
}

ReadResult read_content_stream(std::istream& in, const host::ClassRegistry& registry) {
    TextRead read = read_text_stream(in, document_limit);
    if (!read.text) return refused(std::move(read.error));
    return read_content(*read.text, registry);
}

} // namespace content
