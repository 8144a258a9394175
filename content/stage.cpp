// Building a screen's objects and components from bound content.
#include "content/stage.hpp"

#include "host/contract.hpp"

namespace content {

bool Stage::has_screen(std::string_view name) const { return content_.screens.find(name) != content_.screens.end(); }

void Stage::build_screen(std::string_view name, host::Runtime& host) {
    const auto screen = content_.screens.find(name);
    host::detail::expect(screen != content_.screens.end(), "Stage::build_screen: no such screen");
    // Forget what the old screen built; kept objects stay known.
    std::erase_if(built_, [&](const auto& entry) { return !host.is_live(entry.second.object); });
    for (const ObjectSpec& spec : screen->second) build_object(spec, {}, host);
}

void Stage::build_object(const ObjectSpec& spec, host::ObjectId parent, host::Runtime& host) {
    const host::ObjectId object = host.create_object(spec.name, parent);
    built_[key(object)] = Built{object, &spec};
    std::vector<host::ComponentId> ids;
    ids.reserve(spec.components.size());
    for (const ComponentSpec& component : spec.components) {
        host::detail::expect(component.resolved != nullptr, "Stage: the content was not bound");
        const host::ComponentId id = host.add_component(object, component.resolved->create());
        ids.push_back(id);
        if (component.dont_destroy && component.resolved->dont_destroy != nullptr) {
            *component.resolved->dont_destroy(*host.get(id)) = *component.dont_destroy;
        }
    }
    auto listener = [&](const Binding& binding) {
        return host::Listener{ids[binding.component], binding.resolved->call};
    };
    for (std::size_t i = 0; i < spec.components.size(); ++i) {
        const ComponentSpec& component = spec.components[i];
        if (!component.on_long_click) continue;
        host::ListenerList& list = *component.resolved->long_click(*host.get(ids[i]));
        for (const Binding& binding : *component.on_long_click) list.add(listener(binding));
    }
    host::ListenerList& on_activate = host.object(object)->on_activate();
    for (const Binding& binding : spec.activate) on_activate.add(listener(binding));
    for (const ObjectSpec& child : spec.children) build_object(child, object, host);
}

const ObjectSpec* Stage::spec_of(host::ObjectId object) const noexcept {
    const auto it = built_.find(key(object));
    return it == built_.end() || it->second.object != object ? nullptr : it->second.spec;
}

std::vector<Control> Stage::controls(const host::Runtime& host) const {
    std::vector<Control> found;
    host.for_each_object([&](const host::Object& object) {
        if (object.component_count() == 0 && object.on_activate().empty()) return;
        const ObjectSpec* spec = spec_of(object.id());
        const std::string_view label = spec != nullptr ? std::string_view(spec->label) : object.name();
        found.push_back(Control{object.id(), object.name(), label, false});
    });
    for (Control& control : found) {
        for (const host::Object* at = host.object(control.object); at != nullptr; at = host.object(at->parent())) {
            control.kept = control.kept || at->kept();
        }
    }
    return found;
}

std::optional<Control> Stage::find_control(const host::Runtime& host, std::string_view name) const {
    for (const Control& control : controls(host)) {
        if (control.name == name) return control;
    }
    return std::nullopt;
}

} // namespace content
