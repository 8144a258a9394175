// The bridge as the page sees it: a JavaScript class `App` (embind), whose lists come as
// arrays of plain objects.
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

val load(Bridge& bridge, const std::string& text, const std::string& file) { return lines_of(bridge.load(text, file)); }

bool start(Bridge& bridge, const std::string& screen) { return bridge.start(screen); }

double find(Bridge& bridge, const std::string& name) { return bridge.find(name); }

std::string start_screen(const Bridge& bridge) { return std::string(bridge.start_screen()); }

val controls(Bridge& bridge) {
    return array_of(bridge.controls(), [](const ControlView& control) {
        val object = val::object();
        object.set("id", control.id);
        object.set("name", control.name);
        object.set("label", control.label);
        object.set("kind", std::string(to_string(control.kind)));
        object.set("target", control.target);
        object.set("kept", control.kept);
        object.set("held", control.held);
        object.set("progress", control.progress);
        return object;
    });
}

val back_view(const Bridge& bridge) {
    const BackView view = bridge.back_view();
    val object = val::object();
    object.set("kind", std::string(to_string(view.kind)));
    object.set("target", view.target);
    return object;
}

val take_events(Bridge& bridge) {
    return array_of(bridge.take_events(), [](const EventView& event) {
        val object = val::object();
        object.set("frame", static_cast<double>(event.frame));
        object.set("kind", event.kind);
        object.set("text", event.text);
        object.set("line", event.line);
        return object;
    });
}

double frame_count(const Bridge& bridge) { return static_cast<double>(bridge.frame_count()); }

// This embind takes no noexcept member functions.
bool started(const Bridge& bridge) { return bridge.started(); }
bool quit(const Bridge& bridge) { return bridge.quit(); }

} // namespace
} // namespace app::web

EMSCRIPTEN_BINDINGS(screens) {
    using app::web::Bridge;
    namespace web = app::web;
    emscripten::class_<Bridge>("App")
        .constructor<>()
        .function("load", &web::load)
        .function("loadBuiltIn", &Bridge::load_built_in)
        .function("start", &web::start)
        .function("started", &web::started)
        .function("startScreen", &web::start_screen)
        .function("frame", &Bridge::frame)
        .function("press", &Bridge::press)
        .function("release", &Bridge::release)
        .function("activate", &Bridge::activate)
        .function("reset", &Bridge::reset)
        .function("tap", &Bridge::tap)
        .function("back", &Bridge::back)
        .function("screen", &Bridge::screen)
        .function("controls", &web::controls)
        .function("backView", &web::back_view)
        .function("find", &web::find)
        .function("takeEvents", &web::take_events)
        .function("quit", &web::quit)
        .function("busy", &Bridge::busy)
        .function("frameCount", &web::frame_count);
}
