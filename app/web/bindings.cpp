// The bridge as the page sees it: a JavaScript class `App` (embind), whose lists come as
// arrays of plain objects. A document or a picture comes as a Uint8Array of its bytes, which
// embind hands over as a std::string.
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

val picture_paths(const std::string& content) { return lines_of(Bridge::picture_paths(content)); }

/// A picture that the page fetched and the browser decoded to `width` x `height` pixels; 0 x 0
/// when the browser could not decode it.
void give_picture(Bridge& bridge, const std::string& path, const std::string& bytes, double width, double height) {
    content::DecodedInfo decoded;
    if (width >= 1 && height >= 1 && width <= 4294967295.0 && height <= 4294967295.0) {
        decoded.info = content::PictureInfo{content::PictureInfo::Format::Png, static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height)};
    }
    bridge.give_picture(path, content::PictureBytes{bytes, {}, decoded});
}

/// A picture that the page could not fetch: `why` follows its name ("cannot be read: HTTP 404").
void picture_missing(Bridge& bridge, const std::string& path, const std::string& why) {
    bridge.give_picture(path, content::PictureBytes{std::nullopt, why, std::nullopt});
}

val load(Bridge& bridge, const std::string& content, const std::string& file) { return lines_of(bridge.load(content, file)); }

bool start(Bridge& bridge, const std::string& screen) { return bridge.start(screen); }

double find(Bridge& bridge, const std::string& name) { return bridge.find(name); }

std::string start_screen(const Bridge& bridge) { return std::string(bridge.start_screen()); }
std::string nearest_screen(const Bridge& bridge, const std::string& open) { return bridge.nearest_screen(open); }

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
/// says what it is to the page (kind: hold, link or tap), where it leads, and in words what
/// using it does; an item of kind 'control' names its control by its index in `controls`.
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
bool may_press(const Bridge& bridge, double at) { return bridge.may_press(at); }

} // namespace
} // namespace app::web

EMSCRIPTEN_BINDINGS(screens) {
    using app::web::Bridge;
    namespace web = app::web;
    emscripten::class_<Bridge>("App")
        .constructor<>()
        .class_function("picturePaths", &web::picture_paths)
        .function("givePicture", &web::give_picture)
        .function("pictureMissing", &web::picture_missing)
        .function("load", &web::load)
        .function("loadBuiltIn", &Bridge::load_built_in)
        .function("start", &web::start)
        .function("started", &web::started)
        .function("startScreen", &web::start_screen)
        .function("nearestScreen", &web::nearest_screen)
        .function("frame", &Bridge::frame)
        .function("press", &Bridge::press)
        .function("letGo", &Bridge::let_go)
        .function("release", &Bridge::release)
        .function("activate", &Bridge::activate)
        .function("reset", &Bridge::reset)
        .function("tap", &Bridge::tap)
        .function("back", &Bridge::back)
        .function("screenShown", &Bridge::screen_shown)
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
