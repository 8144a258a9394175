// Building a screen's objects and components from bound content.
#include "content/stage.hpp"

#include "content/default_content.hpp"
#include "host/contract.hpp"

namespace content {

bool Stage::has_screen(std::string_view name) const {
    return content_ != nullptr ? content_->screens.find(name) != content_->screens.end() : is_default_screen(name);
}

const ScreenSpec* Stage::screen(std::string_view name) const {
    if (content_ == nullptr) return default_screen(name);
    const auto found = content_->screens.find(name);
    return found != content_->screens.end() ? &found->second : nullptr;
}

void Stage::build_screen(std::string_view name, host::Runtime& host) {
    by_name_stale_ = true;
    const ScreenSpec* built = screen(name);
    host::detail::expect(built != nullptr, "Stage::build_screen: no such screen");
    for (const ObjectSpec& spec : built->objects) build_object(spec, {}, host);
}

void Stage::build_object(const ObjectSpec& spec, host::ObjectId parent, host::Runtime& host) {
    const host::ObjectId object = host.create_object(spec.name, parent);
    // By slot: an entry of an object that is gone is overwritten when its slot is reused,
    // and until then its handle no longer matches, so nothing is erased and nothing allocated.
    const std::size_t slot = object.handle.index;
    if (slot >= built_.size()) built_.resize(slot + 1);
    built_[slot] = Built{object, &spec};
    for (const ComponentSpec& component : spec.components) {
        host::detail::expect(component.resolved != nullptr, "Stage: the content was not bound");
        const host::ComponentId id =
            host.add_component(object, *component.resolved, host::Runtime::Creation::WithScreen);
        if (component.dont_destroy && component.resolved->dont_destroy != nullptr) {
            *component.resolved->dont_destroy(*host.get(id)) = *component.dont_destroy;
        }
    }
    // While a screen is built no creation-time operation has run, so the object carries
    // exactly the components just added, in content order.
    const host::Object& built = *host.object(object);
    auto listener = [&](const Binding& binding) {
        return host::Listener{built.component(binding.component).id(), binding.resolved->call};
    };
    for (std::size_t i = 0; i < spec.components.size(); ++i) {
        const ComponentSpec& component = spec.components[i];
        if (!component.on_long_click) continue;
        host::ListenerList& list = *component.resolved->long_click(built.component(i));
        for (const Binding& binding : *component.on_long_click) list.add(listener(binding));
    }
    host::ListenerList& on_activate = host.object(object)->on_activate();
    for (const Binding& binding : spec.activate) on_activate.add(listener(binding));
    for (const ObjectSpec& child : spec.children) build_object(child, object, host);
}

const ObjectSpec* Stage::spec_of(host::ObjectId object) const noexcept {
    const std::size_t slot = object.handle.index;
    return slot < built_.size() && built_[slot].object == object ? built_[slot].spec : nullptr;
}

std::vector<Control> Stage::controls(const host::Runtime& host) const {
    std::vector<Control> found;
    host.for_each_object([&](const host::Object& object) {
        if (object.component_count() == 0 && object.on_activate().empty()) return;
        const ObjectSpec* spec = spec_of(object.id());
        const std::string_view label = spec != nullptr ? shown_name(*spec) : object.name();
        // A hold loader times a hold on its control, but only its `onLongClick` list makes the
        // hold do anything.
        found.push_back(Control{object.id(), object.name(), label, false, !object.on_activate().empty(),
                                spec != nullptr && content::holds(*spec)});
    });
    for (Control& control : found) {
        for (const host::Object* at = host.object(control.object); at != nullptr; at = host.object(at->parent())) {
            control.kept = control.kept || at->kept();
        }
    }
    return found;
}

const Stage::Named* Stage::named(const host::Runtime& host, std::string_view name) const {
    // Objects come and go only while a screen is built, so the index made after the last build
    // holds; a control found gone (destroyed some other way) makes it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (by_name_stale_) {
            by_name_.clear();
            for (const Control& control : controls(host)) {
                Named& entry = by_name_[std::string(control.name)];
                if (!entry.first) entry.first = control;
                if (!entry.own && !control.kept) entry.own = control;
            }
            by_name_stale_ = false;
        }
        const auto found = by_name_.find(name);
        if (found == by_name_.end()) return nullptr;
        const Named& entry = found->second;
        const bool live = (!entry.first || host.object(entry.first->object) != nullptr) &&
                          (!entry.own || host.object(entry.own->object) != nullptr);
        if (live) return &entry;
        by_name_stale_ = true;
    }
    return nullptr;
}

std::optional<Control> Stage::find_control(const host::Runtime& host, std::string_view name) const {
    const Named* entry = named(host, name);
    return entry != nullptr ? entry->first : std::nullopt;
}

std::optional<Control> Stage::find_screen_control(const host::Runtime& host, std::string_view name) const {
    const Named* entry = named(host, name);
    return entry != nullptr ? entry->own : std::nullopt;
}

} // namespace content
