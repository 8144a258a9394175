// content-schema: writes the JSON Schema of content files (docs/content.schema.json) from the
// build's own tables, the catalogue's screen names and the registry's classes, so that the
// schema names exactly what this build accepts.
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/binder.hpp"
#include "content/keys.hpp"
#include "navigation/catalogue.hpp"

namespace {

using Json = nlohmann::ordered_json;

// The name has to be one of the keys under "definitions" at the end of schema(); nothing here
// checks it, and a misspelt one would leave a reference that leads nowhere.
Json ref(std::string_view definition) { return Json{{"$ref", "#/definitions/" + std::string(definition)}}; }

/// A reference with a description of its own: beside a "$ref", draft-07 ignores every key.
Json described_ref(std::string description, std::string_view definition) {
    return Json{{"description", std::move(description)}, {"allOf", Json::array({ref(definition)})}};
}

Json list_of(Json item, std::string description) {
    return Json{{"description", std::move(description)}, {"type", "array"}, {"items", std::move(item)}};
}

/// "if the class is one of these, the setting is not allowed".
Json setting_only_elsewhere(const std::vector<std::string>& without, std::string_view setting) {
    // "required" belongs to the condition because "properties" alone also holds for a component
    // without a class, and the setting would then be refused there too. The `false` under "then"
    // is a schema that no value meets, so the setting's mere presence fails, whatever it holds.
    return Json{{"if", {{"properties", {{"class", {{"enum", without}}}}}, {"required", {"class"}}}},
                {"then", {{"properties", {{std::string(setting), false}}}}}};
}

// Works in three steps: the name lists are gathered from the catalogue and the registry,
// key_schema and properties_of turn the key table into property sets, and the definitions are put
// together from both. The lambdas capture by reference, so the lists must be filled before they
// are called.
Json schema() {
    std::vector<std::string> screens;
    // Each screen a property of its own, so that an editor completes the names and tells what
    // opens each screen and what returns to it.
    Json screen_properties = Json::object();
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        screens.emplace_back(entry.name);
        // The text an editor shows for the screen. For a hold loader of class A with operation B
        // that is single-instance it reads "Hold: A.B, single-instance"; a family other than hold
        // reads "Tap: ".
        std::string about = (entry.family == navigation::LoaderFamily::hold ? "Hold: " : "Tap: ") +
                            std::string(entry.loader_class) + "." + std::string(entry.operation) +
                            (entry.single_instance ? ", single-instance" : "");
        // The back target only decides whether this part appears; the text itself names the
        // handler.
        if (entry.back_target) about += "; back to it: " + std::string(entry.back_handler);
        screen_properties[std::string(entry.name)] = described_ref(about, "screen");
    }
    std::vector<std::string> classes;
    std::vector<std::string> bindings;
    std::vector<std::string> without_long_click;
    std::vector<std::string> without_dont_destroy;
    // One pass fills four lists. A class with operations X and Y adds "Class.X" and "Class.Y" to
    // the bindings, and a null long_click or dont_destroy puts it on the list of classes whose
    // components may not have that setting.
    for (const host::ClassInfo* info : content::class_registry().classes()) {
        const std::string name(info->name);
        classes.push_back(name);
        for (const host::Operation& operation : info->operations) bindings.push_back(name + "." + std::string(operation.name));
        if (info->long_click == nullptr) without_long_click.push_back(name);
        if (info->dont_destroy == nullptr) without_dont_destroy.push_back(name);
    }

    // What each key of the format holds. The switch names every key of the table, so that a key
    // added there is not forgotten here: the compiler says so.
    const std::string no_controls = "^[^\\u0000-\\u001F\\u007F-\\u009F]+$";
    auto key_schema = [&](content::Key key) -> Json {
        using content::Key;
        switch (key) {
        case Key::Document_schema:
            return {{"description", "Where this schema is, for editors; the reader ignores it."}, {"type", "string"}};
        case Key::Document_start: return described_ref("The screen opened first; main_menu when left out.", "screen_name");
        case Key::Document_screens:
            return {{"description", "The screens, by name (a screen name of the catalogue): each a list of its "
                                    "top-level objects, or an object with a title and its objects."},
                    {"type", "object"},
                    {"properties", screen_properties},
                    {"additionalProperties", false}};
        case Key::Screen_title:
            return {{"description", "Shown in the top bar, as the page's heading and its document title; the screen's "
                                    "name when left out. Not empty, no control characters."},
                    {"type", "string"},
                    {"pattern", no_controls}};
        case Key::Screen_objects:
            return list_of(ref("object"), "The top-level objects of the screen, shown and built in this order.");
        // The pattern checks the spelling and the length only; that a name is unique on its screen
        // is told in the description, not enforced by this schema.
        case Key::Object_name:
            return {{"description", "Unique on its screen, children included: 1 to 64 letters, digits, '_', '-' or '.'. "
                                    "What `screens play` and the trace call the control."},
                    {"type", "string"},
                    {"pattern", "^[A-Za-z0-9_.-]{1,64}$"}};
        case Key::Object_label:
            return {{"description", "What a control is called (the name, or the picture's alt, when left out); over "
                                    "a group, the heading of its children. Not empty, no control characters."},
                    {"type", "string"},
                    {"pattern", no_controls}};
        // The ranges leave out U+0009 and U+000A, which is how tabs and line breaks get through; a
        // carriage return, U+000D, falls in the second range and is refused.
        case Key::Object_text:
            return {{"description", "A paragraph shown on the screen, in any script; line breaks (\\n) are kept and "
                                    "long lines wrap. Not empty; no control characters but line breaks and tabs."},
                    {"type", "string"},
                    {"pattern", "^[^\\u0000-\\u0008\\u000B-\\u001F\\u007F-\\u009F]+$"}};
        // The first lookahead refuses a leading slash, the second a ".." that is a whole path
        // segment: "a/../b.png" fails, "a..b.png" passes. The character class also shuts out
        // backslashes.
        case Key::Object_picture:
            return {{"description", "A PNG or JPEG picture (at most 16 MiB and 8192 pixels a side), by its path "
                                    "relative to the content file, inside its folder: no absolute path, no '..'."},
                    {"type", "string"},
                    {"pattern", "^(?!/)(?!.*(^|/)\\.\\.(/|$))[^\\\\\\u0000-\\u001F\\u007F-\\u009F]+$"}};
        // Ends in * where no_controls ends in +, because an empty alt has a meaning of its own.
        case Key::Object_alt:
            return {{"description", "The words a screen reader says for the picture, and the name of a control that "
                                    "is a picture; \"\" for a picture that only decorates."},
                    {"type", "string"},
                    {"pattern", "^[^\\u0000-\\u001F\\u007F-\\u009F]*$"}};
        case Key::Object_components:
            return list_of(ref("component"), "The components the object carries, created in this order.");
        case Key::Object_activate:
            return list_of(ref("binding"), "Called in this order when the control is activated (tapped).");
        case Key::Object_children: return list_of(ref("object"), "Objects below this one, built after it, depth first.");
        case Key::Component_class_name: return ref("class");
        case Key::Component_on_long_click:
            return list_of(ref("binding"), "Hold loaders only: called in this order when a hold on the control reaches "
                                           "half a second.");
        case Key::Component_dont_destroy:
            return {{"description", "Single-instance classes only: keep the object that carries the registered "
                                    "instance across screen changes."},
                    {"type", "boolean"}};
        }
        // The switch has no default label, since one would silence the compiler's warning about a
        // key without a case. Only a value outside the enumerators gets here, and it yields a null
        // Json.
        return {};
    };
    // Picks the keys of one kind from the table. Json is the ordered variant, so the properties
    // are written in the table's order and the output stays the same from run to run.
    auto properties_of = [&](content::KeyKind kind) {
        Json properties = Json::object();
        for (const content::KeyInfo& info : content::content_keys) {
            if (info.kind == kind) properties[std::string(info.text)] = key_schema(info.key);
        }
        return properties;
    };

    const Json object = {
        {"description", "An object of a screen, shown in content order: a control when it carries a component or "
                        "an 'activate' list; it may show a text and a picture as well."},
        {"type", "object"},
        {"properties", properties_of(content::KeyKind::Object)},
        {"required", {"name"}},
        {"additionalProperties", false}};

    // The two rules under "allOf" are checked independently, so a class that has neither setting
    // is refused both. They look at the value of "class", which is why it is required here as
    // well.
    const Json component = {
        {"description", "A component of a class of this build, with the settings its class has."},
        {"type", "object"},
        {"properties", properties_of(content::KeyKind::Component)},
        {"required", {"class"}},
        {"additionalProperties", false},
        {"allOf",
         {setting_only_elsewhere(without_long_click, "onLongClick"),
          setting_only_elsewhere(without_dont_destroy, "dontDestroy")}}};

    // By the value's type, with if/then/else rather than oneOf, so that an editor points at the
    // fault inside the screen instead of at the screen as a whole.
    const Json screen = {
        {"description", "A screen: the list of its top-level objects, or an object with its title and that list."},
        {"type", {"array", "object"}},
        {"if", {{"type", "array"}}},
        {"then", {{"items", ref("object")}}},
        {"else", {{"properties", properties_of(content::KeyKind::Screen)}, {"additionalProperties", false}}}};

    // Objects contain objects through "children", so the nesting can only be expressed by
    // reference: each shared shape stands once under "definitions". In these braces a list made up
    // wholly of pairs that begin with a string becomes an object, and any other list an array, so
    // {"screens"} is an array of one name.
    return Json{
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"title", "screens content"},
        {"description", "A content file of screens: which objects, controls and components each screen carries "
                        "and what they call. See docs/content.md. Generated by content-schema from the build: "
                        "the screen names, classes and operations are those of this build."},
        {"type", "object"},
        {"properties", properties_of(content::KeyKind::Document)},
        {"required", {"screens"}},
        {"additionalProperties", false},
        {"definitions",
         {{"screen_name", {{"description", "A screen name of the catalogue: the set is fixed by the build."}, {"enum", screens}}},
          {"screen", screen},
          {"object", object},
          {"component", component},
          {"class", {{"description", "A component class of this build."}, {"enum", classes}}},
          {"binding",
           {{"description", "\"Class.Operation\": an operation of the first component of that class on the "
                            "same object."},
            {"enum", bindings}}}}}};
}

/// Written for people to read in a diff: what fits in a line stays on it, a long list of names is
/// packed into lines, and the rest is indented by two.
class Printer {
public:
    // Good for one call per Printer: the buffer is moved out, and write() needs it to begin empty.
    std::string print(const Json& json) {
        write(json, 0);
        return std::move(out_) + "\n";
    }

private:
    static constexpr std::size_t width = 120;

    // Appends the value at the end of out_, where the caller has already put the indentation and
    // any key. `indent` is that of the line the value starts on; nested values get two more.
    void write(const Json& json, std::size_t indent) {
        const std::string flat = json.dump(-1, ' ', false);
        // Characters since the last line break. With 15 characters and a break at index 10 the
        // column is 4; with no break, rfind gives npos, the + 1 wraps to 0 and the column is the
        // whole length.
        const std::size_t column = out_.size() - std::min(out_.size(), out_.rfind('\n') + 1);
        // A scalar cannot be split, so it is written whole however long it is, as the longer
        // descriptions are. An array or object is measured by its compact dump, from the column
        // already reached.
        if (!json.is_structured() || column + flat.size() <= width) {
            out_ += json.is_structured() ? spaced(json) : flat;
            return;
        }
        const std::string inner(indent + 2, ' ');
        // Only an array of nothing but strings is packed; one that holds objects gets an entry per
        // line through write().
        const bool names = json.is_array() && std::all_of(json.begin(), json.end(), [](const Json& j) { return j.is_string(); });
        out_ += json.is_array() ? "[" : "{";
        if (names) {
            // Packed: as many names a line as fit.
            std::string line;
            for (std::size_t i = 0; i < json.size(); ++i) {
                const std::string item = json[i].dump() + (i + 1 < json.size() ? "," : "");
                // The 1 is the space before the item, whose comma is already counted. With an
                // inner indent of 6 and 100 characters in the line, an item of 13 still fits (120)
                // and one of 14 starts a new line. The test for an empty line keeps an overlong
                // item from producing a blank one.
                if (!line.empty() && inner.size() + line.size() + 1 + item.size() > width) {
                    out_ += "\n" + inner + line;
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + item;
            }
            // The loop writes a line only when the next item does not fit, so the last one is
            // still pending here.
            out_ += "\n" + inner + line;
        } else if (json.is_array()) {
            for (std::size_t i = 0; i < json.size(); ++i) {
                out_ += (i == 0 ? "\n" : ",\n") + inner;
                write(json[i], indent + 2);
            }
        } else {
            bool first = true;
            for (const auto& [key, value] : json.items()) {
                // The key goes through dump() to be quoted and escaped. It is appended before
                // write() runs, so its length counts towards the value's column.
                out_ += (first ? "\n" : ",\n") + inner + Json(key).dump() + ": ";
                first = false;
                write(value, indent + 2);
            }
        }
        out_ += "\n" + std::string(indent, ' ') + (json.is_array() ? "]" : "}");
    }

    /// One line, with a space after each colon and comma.
    static std::string spaced(const Json& json) {
        // Recurses through the structure rather than editing the dumped text, so colons and commas
        // inside strings stay untouched: {"a":[1,2]} becomes {"a": [1, 2]}.
        if (!json.is_structured()) return json.dump();
        std::string line = json.is_array() ? "[" : "{";
        bool first = true;
        if (json.is_array()) {
            for (const Json& item : json) {
                line += (first ? "" : ", ") + spaced(item);
                first = false;
            }
        } else {
            for (const auto& [key, value] : json.items()) {
                line += (first ? "" : ", ") + Json(key).dump() + ": " + spaced(value);
                first = false;
            }
        }
        return line + (json.is_array() ? "]" : "}");
    }

    // All the text so far; write() also reads the current column from its tail.
    std::string out_;
};

} // namespace

int main() {
    std::cout << Printer().print(schema());
    // A stream that has failed by this point gives exit status 1, so that a calling script can
    // tell.
    return std::cout.good() ? 0 : 1;
}
