// Building a screen's objects and components from bound content.
#include "content/stage.hpp"

#include "content/default_content.hpp"
#include "host/contract.hpp"

namespace content {

// Answers which screens there are, turns a screen's content into live objects, and finds the
// controls of the screen that is open. A build goes from the ScreenSpec through a kept plan to one
// create_objects call, and then sets the flags that can only be written once the components exist.
// Each build marks the name index stale, and the next look-up by name makes it again from the live
// objects. Without bound content, screens come from the built-in defaults.
bool Stage::has_screen(std::string_view name) const {
    return content_ != nullptr ? content_->screens.find(name) != content_->screens.end() : is_default_screen(name);
}

const ScreenSpec* Stage::screen(std::string_view name) const {
    if (content_ == nullptr) return default_screen(name);
    const auto found = content_->screens.find(name);
    return found != content_->screens.end() ? &found->second : nullptr;
}

void Stage::build_screen(std::string_view name, host::Runtime& host) {
    // Marked before the first check, so that an index of the previous objects is not used after
    // this call, however far it gets.
    by_name_stale_ = true;
    const ScreenSpec* built = screen(name);
    host::detail::expect(built != nullptr, "Stage::build_screen: no such screen");
    const Plan& plan = plan_of(*built);
    // One slot for each component of the plan, in the plan's order: setting.component below is an
    // index into this same order.
    made_components_.resize(plan.made.components().size());
    host.create_objects(plan.made, made_components_);
    host_ = &host;
    for (const Plan::Setting& setting : plan.dont_destroy) {
        *setting.setting(*made_components_[setting.component]) = setting.value;
    }
}

void Stage::Plan::clear() noexcept {
    screen = nullptr;
    made.clear();
    dont_destroy.clear();
}

// Plans are matched by the address of the ScreenSpec, so the specs must stay where they are. With
// two slots, building A, B, A stamps A with 3 and B with 2, and a third screen then takes B's
// slot.
const Stage::Plan& Stage::plan_of(const ScreenSpec& screen) {
    ++builds_;
    Plan* oldest = &plans_.front();
    for (Plan& plan : plans_) {
        if (plan.screen == &screen) {
            plan.used = builds_;
            return plan;
        }
        if (plan.used < oldest->used) oldest = &plan;
    }
    Plan& plan = *oldest;
    plan.clear();
    for (const ObjectSpec& spec : screen.objects) add_to_plan(plan, spec, host::ObjectPlan::top_level);
    // Set only when the whole plan is made: if planning is left by an exception, clear() has
    // already reset the screen, and a half-made plan is not found by the next build.
    plan.screen = &screen;
    plan.used = builds_;
    return plan;
}

void Stage::add_to_plan(Plan& plan, const ObjectSpec& spec, std::uint32_t parent) {
    const std::uint32_t object = plan.made.add_object(spec.name, parent, &spec);
    // Bindings count components within their own object, the plan counts them over the whole
    // screen. With 5 components planned before this object, its component 1 is 6 in the plan.
    const auto first = static_cast<std::uint32_t>(plan.made.components().size());
    for (const ComponentSpec& component : spec.components) {
        const host::ClassInfo* cls = component.resolved;
        host::detail::expect(cls != nullptr, "Stage: the content was not bound");
        const std::uint32_t made = plan.made.add_component(*cls);
        // A class without this flag, or content that does not mention it, leaves no setting, and
        // the component keeps the value it was made with.
        if (component.has_dont_destroy && cls->dont_destroy != nullptr) {
            plan.dont_destroy.push_back(Plan::Setting{made, component.dont_destroy, cls->dont_destroy});
        }
    }
    auto bind = [&](const Binding& binding, host::ListenerList* (*list)(host::Component&), std::uint32_t owner) {
        const host::Operation* operation = operation_of(spec, binding);
        host::detail::expect(operation != nullptr, "Stage: the content was not bound");
        plan.made.add_listener(first + binding.component, operation->call, list, owner);
    };
    // A second pass, because a binding may name a component further down the same object, which
    // must be in the plan first.
    for (std::size_t i = 0; i < spec.components.size(); ++i) {
        const ComponentSpec& component = spec.components[i];
        for (const Binding& binding : component.on_long_click) {
            bind(binding, component.resolved->long_click, first + static_cast<std::uint32_t>(i));
        }
    }
    // An activation belongs to the object and not to one of its components, so no list function is
    // passed.
    for (const Binding& binding : spec.activate) bind(binding, nullptr, 0);
    for (const ObjectSpec& child : *spec.children) add_to_plan(plan, child, object);
}

const ObjectSpec* Stage::spec_of(host::ObjectId object) const noexcept {
    // Only this stage makes objects from plans in its runtime, each from its spec.
    const host::Object* made = host_ != nullptr ? host_->object(object) : nullptr;
    return made != nullptr ? static_cast<const ObjectSpec*>(made->source()) : nullptr;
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
        // An object counts as kept when it or anything above it is kept, so the walk starts at the
        // control itself and goes up until there is no parent.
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
                // With a kept "Back" listed before the screen's own "Back", `first` holds the kept
                // one and `own` the other; later ones of that name change neither.
                Named& entry = by_name_[std::string(control.name)];
                if (!entry.first) entry.first = control;
                if (!entry.own && !control.kept) entry.own = control;
            }
            by_name_stale_ = false;
        }
        const auto found = by_name_.find(name);
        if (found == by_name_.end()) return nullptr;
        const Named& entry = found->second;
        // A side that holds no control cannot be gone, so it counts as live.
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
