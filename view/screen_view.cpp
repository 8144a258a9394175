// Working out the view of the open screen from the stage, the runtime and the pictures' table,
// by the roles of the classes that its objects carry.
#include "view/screen_view.hpp"

#include <algorithm>

namespace view {
namespace {

/// What calling a bound operation does: only a class's own role operation is known to open a
/// screen or hand over a link; any other is a call of something.
Effect effect_of(const content::ObjectSpec& spec, const content::Binding& binding) {
    const host::Operation* operation = content::operation_of(spec, binding);
    if (operation == nullptr) return {Effect::Kind::Calls, {}};
    const host::ClassInfo* cls = spec.components[binding.component].resolved;
    if (operation != cls->role_operation())
        return {Effect::Kind::Calls, {}};
    switch (cls->role) {
    case host::Role::Tap:
    case host::Role::Hold: return {Effect::Kind::Opens, cls->target};
    case host::Role::Link: return {Effect::Kind::Link, cls->link};
    case host::Role::Back:
    case host::Role::Quit:
    case host::Role::None: break;
    }
    return {Effect::Kind::Calls, {}};
}

/// A control gets a button when a tap or a hold on it calls something. A hold loader bound
/// to nothing times a hold that does nothing: it makes no button, and no hold of one.
bool is_button(const host::Object& object, const content::ObjectSpec* spec) {
    return !object.on_activate().empty() || (spec != nullptr && content::holds(*spec));
}

/// A group's label is its heading: an object with children, given a label, that is no button
/// (a button's label names the button).
bool is_heading(const host::Object& object, const content::ObjectSpec* spec) {
    return spec != nullptr && !spec->children->empty() && !spec->label.empty() && !is_button(object, spec);
}

std::optional<PictureView> picture_of(const content::ObjectSpec& spec, const content::PictureTable* pictures) {
    const content::Material& material = *spec.material;
    if (material.picture.empty()) return std::nullopt;
    PictureView picture{material.picture, material.alt ? std::string_view(*material.alt) : std::string_view()};
    if (pictures != nullptr) {
        if (const auto found = pictures->find(material.picture); found != pictures->end()) {
            picture.width = found->second.width;
            picture.height = found->second.height;
        }
    }
    return picture;
}

ControlView control_of(const host::Object& object, const content::ObjectSpec* spec, bool kept,
                       const content::PictureTable* pictures) {
    ControlView control;
    control.object = object.id();
    control.name = object.name();
    control.label = spec != nullptr ? content::shown_name(*spec) : object.name();
    control.kept = kept;
    if (spec == nullptr) {
        if (!object.on_activate().empty()) control.tap = {Effect::Kind::Calls, {}};
        return control;
    }
    control.text = spec->material->text;
    control.picture = picture_of(*spec, pictures);
    if (!spec->activate.empty()) control.tap = effect_of(*spec, spec->activate.front());
    // What a hold calls: the first listener of the first hold loader that the content bound.
    for (const content::ComponentSpec& component : spec->components) {
        if (component.resolved == nullptr || component.resolved->role != host::Role::Hold || component.on_long_click.empty())
            continue;
        control.hold = true;
        control.held = effect_of(*spec, component.on_long_click.front());
        break;
    }
    return control;
}

} // namespace

ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host,
                            const content::PictureTable* pictures) {
    ScreenView view;
    view.screen = host.current_screen();
    const content::ScreenSpec* screen = stage.screen(view.screen);
    view.title = screen != nullptr && !screen->title.empty() ? std::string_view(screen->title) : view.screen;
    bool quits = false;
    std::string_view back_to;
    host.for_each_object([&](const host::Object& object) {
        const content::ObjectSpec* spec = stage.spec_of(object.id());
        bool kept = false;
        std::size_t depth = 0;
        for (const host::Object* at = &object; at != nullptr; at = host.object(at->parent())) {
            kept = kept || at->kept();
            if (at != &object && is_heading(*at, stage.spec_of(at->id()))) ++depth;
        }
        for (std::size_t i = 0; i < object.component_count(); ++i) {
            const host::ClassInfo* cls = object.component(i).class_info();
            if (cls == nullptr) continue;
            quits = quits || cls->role == host::Role::Quit;
            // The back handlers step in the order of the objects, and the first request wins.
            if (cls->role == host::Role::Back && back_to.empty()) back_to = cls->target;
        }
        Item item;
        item.depth = depth;
        item.kept = kept;
        if (is_button(object, spec)) {
            item.kind = Item::Kind::Control;
            item.control = view.controls.size();
            view.controls.push_back(control_of(object, spec, kept, pictures));
            view.items.push_back(item);
            return;
        }
        if (spec == nullptr) return;
        if (is_heading(object, spec)) {
            item.kind = Item::Kind::Heading;
            item.text = spec->label;
            view.items.push_back(item);
        }
        if (const std::optional<PictureView> picture = picture_of(*spec, pictures)) {
            item.kind = Item::Kind::Picture;
            item.text = {};
            item.picture = *picture;
            view.items.push_back(item);
        }
        if (!spec->material->text.empty()) {
            item.kind = Item::Kind::Text;
            item.text = spec->material->text;
            item.picture = {};
            view.items.push_back(item);
        }
    });
    // When both are there, the quit wins: the host ends the run before it changes the screen.
    // A return to a screen that the content lacks goes nowhere.
    if (quits) {
        view.back.does = BackKey::Does::Quits;
    } else if (!back_to.empty() && stage.has_screen(back_to)) {
        const content::ScreenSpec* to = stage.screen(back_to);
        view.back = BackKey{BackKey::Does::Returns, back_to,
                            to != nullptr && !to->title.empty() ? std::string_view(to->title) : back_to};
    }
    return view;
}

HoldProgress hold_progress(const host::Runtime& host, const ControlView& control) {
    HoldProgress progress;
    const host::Object* object = host.object(control.object);
    if (object == nullptr || !control.hold) return progress;
    for (std::size_t i = 0; i < object->component_count(); ++i) {
        const host::HoldState state = host::hold_state(object->component(i));
        if (!state.held || !(state.required_time > 0.0F)) continue;
        progress.held = true;
        progress.fraction = std::max(progress.fraction, std::clamp(state.held_time / state.required_time, 0.0F, 1.0F));
    }
    return progress;
}

std::string_view what_it_does(const ControlView& control) noexcept {
    // A hold or a tap that calls something other than a loader opens nothing that can be named.
    if (control.hold) return control.held.target.empty() ? "hold" : "hold to open";
    switch (control.tap.kind) {
    case Effect::Kind::Opens: return "tap to open";
    case Effect::Kind::Link:
        return control.tap.target.starts_with("mailto:") ? "tap to write an e-mail" : "tap to open in the browser";
    case Effect::Kind::Nothing:
    case Effect::Kind::Calls: break;
    }
    return "tap";
}

} // namespace view
