// The bridge as the page sees it: a JavaScript class `App` (embind), whose lists come as
// arrays of plain objects. A document or a picture comes as a Uint8Array of its bytes, and
// every argument is checked for its type.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "app/web/bridge.hpp"

namespace app::web {
namespace {

using emscripten::val;

template <class T, class Convert>
val array_of(const std::vector<T>& items, Convert convert) {
    val array = val::array();
    for (std::size_t i = 0; i < items.size(); ++i) array.set(i, convert(items[i]));
    return array;
}

val lines_of(const std::vector<std::string>& lines) {
    return array_of(lines, [](const std::string& line) { return val(line); });
}

val text(std::string_view words) { return val(std::string(words)); }

// [SECTION] Types
// embind converts what a call is given: a string to bytes (a lone surrogate swallows the
// character after it), '1' or true to a number. The page's mistakes are thrown back to it as
// a TypeError instead.

[[noreturn]] void type_error(const std::string& message) { val::global("TypeError").new_(val(message)).throw_(); }

std::string text_of(const val& value, const char* call, const char* what) {
    if (!value.isString()) type_error(std::string("App.") + call + ": " + what + " is a string");
    return value.as<std::string>();
}

/// A document's or a picture's bytes: a Uint8Array only.
std::string bytes_of(const val& value, const char* call, const char* what) {
    if (!value.instanceof(val::global("Uint8Array")))
        type_error(std::string("App.") + call + ": " + what +
                   " is the file's bytes, a Uint8Array (new TextEncoder().encode(text) for a text)");
    return value.as<std::string>();
}

double number_of(const val& value, const char* call, const char* what) {
    if (!value.isNumber()) type_error(std::string("App.") + call + ": " + what + " is a number");
    return value.as<double>();
}

double id_of(const val& value, const char* call) { return number_of(value, call, "the control, its id,"); }

// [SECTION] Calls

/// How long the page takes to bring in a new screen: within the press guard's time.
double transition_ms() { return view::PressGuard::transition_ms; }

val picture_paths(const val& content) { return lines_of(Bridge::picture_paths(bytes_of(content, "picturePaths", "the content"))); }

/// A picture that the page fetched and the browser decoded to `width` x `height` pixels; 0 x 0
/// when the browser could not decode it.
void give_picture(Bridge& bridge, const val& path_given, const val& bytes_given, const val& width_given,
                  const val& height_given) {
    const std::string path = text_of(path_given, "givePicture", "the path");
    const std::string bytes = bytes_of(bytes_given, "givePicture", "the picture");
    const double width = number_of(width_given, "givePicture", "the width");
    const double height = number_of(height_given, "givePicture", "the height");
    content::DecodedInfo decoded;
    if (width >= 1 && height >= 1 && width <= 4294967295.0 && height <= 4294967295.0) {
        decoded.info = content::PictureInfo{content::PictureInfo::Format::Png, static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height)};
    }
    bridge.give_picture(path, content::PictureBytes{bytes, {}, decoded});
}

/// A picture that the page could not fetch: `why` follows its name ("cannot be read: HTTP 404").
void picture_missing(Bridge& bridge, const val& path, const val& why) {
    bridge.give_picture(text_of(path, "pictureMissing", "the path"),
                        content::PictureBytes{std::nullopt, text_of(why, "pictureMissing", "why"), std::nullopt});
}

val load(Bridge& bridge, const val& content, const val& file) {
    return lines_of(bridge.load(bytes_of(content, "load", "the content"), text_of(file, "load", "the file name")));
}

bool start(Bridge& bridge, const val& screen) { return bridge.start(text_of(screen, "start", "the screen")); }

double find(Bridge& bridge, const val& name) { return bridge.find(text_of(name, "find", "the name")); }

void frame(Bridge& bridge, const val& seconds) {
    bridge.frame(static_cast<float>(number_of(seconds, "frame", "the frame time, in seconds,")));
}

bool press(Bridge& bridge, const val& control) { return bridge.press(id_of(control, "press")); }
bool let_go(Bridge& bridge, const val& control, const val& over) {
    const double id = id_of(control, "letGo");
    if (!over.isTrue() && !over.isFalse()) type_error("App.letGo: whether it came up over the control is true or false");
    return bridge.let_go(id, over.isTrue());
}
bool release(Bridge& bridge, const val& control) { return bridge.release(id_of(control, "release")); }
bool activate(Bridge& bridge, const val& control) { return bridge.activate(id_of(control, "activate")); }
bool reset(Bridge& bridge, const val& control) { return bridge.reset(id_of(control, "reset")); }
bool tap(Bridge& bridge, const val& control) { return bridge.tap(id_of(control, "tap")); }

std::string start_screen(const Bridge& bridge) { return std::string(bridge.start_screen()); }
std::string nearest_screen(const Bridge& bridge, const val& open) {
    return bridge.nearest_screen(text_of(open, "nearestScreen", "the screen"));
}

val picture_of(const view::PictureView& picture) {
    val object = val::object();
    object.set("path", text(picture.path));
    object.set("alt", text(picture.alt));
    object.set("width", picture.width);
    object.set("height", picture.height);
    return object;
}

std::string_view kind_of(const view::Item& item) {
    switch (item.kind) {
    case view::Item::Kind::Text: return "text";
    case view::Item::Kind::Picture: return "picture";
    case view::Item::Kind::Heading: return "heading";
    case view::Item::Kind::Control: return "control";
    }
    return "text";
}

std::string_view back_does(view::BackKey::Does does) {
    switch (does) {
    case view::BackKey::Does::Nothing: return "nothing";
    case view::BackKey::Does::Quits: return "quits";
    case view::BackKey::Does::Returns: return "returns";
    }
    return "nothing";
}

/// The view: {screen, title, back: {does, to, title}, items: [...], controls: [...]}. A control
/// says what it is to the page (kind: hold, link or tap), where it leads, in words what
/// using it does, and whether a tap calls anything (taps); an item of kind 'control' names its
/// control by its index in `controls`.
val page_view(Bridge& bridge) {
    const PageView page = bridge.page_view();
    const view::ScreenView& screen = page.screen;
    val object = val::object();
    object.set("screen", text(screen.screen));
    object.set("title", text(screen.title));
    val back = val::object();
    back.set("does", text(back_does(screen.back.does)));
    back.set("to", text(screen.back.to));
    back.set("title", text(screen.back.title));
    object.set("back", back);
    object.set("items", array_of(screen.items, [](const view::Item& item) {
        val entry = val::object();
        entry.set("kind", text(kind_of(item)));
        entry.set("text", text(item.text));
        entry.set("depth", static_cast<double>(item.depth));
        entry.set("kept", item.kept);
        if (item.kind == view::Item::Kind::Picture) entry.set("picture", picture_of(item.picture));
        if (item.kind == view::Item::Kind::Control) entry.set("control", static_cast<double>(item.control));
        return entry;
    }));
    val controls = val::array();
    for (std::size_t i = 0; i < screen.controls.size(); ++i) {
        const view::ControlView& control = screen.controls[i];
        val entry = val::object();
        entry.set("id", page.ids[i]);
        entry.set("name", text(control.name));
        entry.set("label", text(control.label));
        entry.set("kind", text(control.hold ? "hold" : control.link() ? "link" : "tap"));
        entry.set("target", text(control.target()));
        entry.set("does", text(view::what_it_does(control)));
        entry.set("taps", control.tap.kind != view::Effect::Kind::Nothing);
        entry.set("kept", control.kept);
        entry.set("text", text(control.text));
        entry.set("picture", control.picture ? picture_of(*control.picture) : val::null());
        controls.set(i, entry);
    }
    object.set("controls", controls);
    return object;
}

val holds(const Bridge& bridge) {
    return array_of(bridge.holds(), [](const HeldControl& held) {
        val object = val::object();
        object.set("id", held.id);
        object.set("progress", held.progress);
        return object;
    });
}

val take_events(Bridge& bridge) {
    return array_of(bridge.take_events(), [](const EventView& event) {
        val object = val::object();
        object.set("frame", static_cast<double>(event.frame));
        object.set("kind", text(event.kind));
        object.set("text", event.text);
        object.set("line", event.line);
        return object;
    });
}

double frame_count(const Bridge& bridge) { return static_cast<double>(bridge.frame_count()); }
double view_version(const Bridge& bridge) { return static_cast<double>(bridge.view_version()); }

// This embind takes no noexcept member functions.
bool started(const Bridge& bridge) { return bridge.started(); }
bool quit(const Bridge& bridge) { return bridge.quit(); }
bool may_press(const Bridge& bridge, const val& at) { return bridge.may_press(number_of(at, "mayPress", "the time")); }
void screen_shown(Bridge& bridge, const val& at) { bridge.screen_shown(number_of(at, "screenShown", "the time")); }

} // namespace
} // namespace app::web

EMSCRIPTEN_BINDINGS(screens) {
    using app::web::Bridge;
    namespace web = app::web;
    emscripten::class_<Bridge>("App")
        .constructor<>()
        .class_function("picturePaths", &web::picture_paths)
        .class_function("transitionMs", &web::transition_ms)
        .function("givePicture", &web::give_picture)
        .function("pictureMissing", &web::picture_missing)
        .function("load", &web::load)
        .function("loadBuiltIn", &Bridge::load_built_in)
        .function("start", &web::start)
        .function("started", &web::started)
        .function("startScreen", &web::start_screen)
        .function("nearestScreen", &web::nearest_screen)
        .function("frame", &web::frame)
        .function("press", &web::press)
        .function("letGo", &web::let_go)
        .function("release", &web::release)
        .function("activate", &web::activate)
        .function("reset", &web::reset)
        .function("tap", &web::tap)
        .function("back", &Bridge::back)
        .function("screenShown", &web::screen_shown)
        .function("mayPress", &web::may_press)
        .function("screen", &Bridge::screen)
        .function("viewVersion", &web::view_version)
        .function("view", &web::page_view)
        .function("holds", &web::holds)
        .function("find", &web::find)
        .function("takeEvents", &web::take_events)
        .function("quit", &web::quit)
        .function("busy", &Bridge::busy)
        .function("frameCount", &web::frame_count);
}
