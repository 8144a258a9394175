// The web app's bridge: content, runs, input by control id, and what the page shows.
#include "app/web/bridge.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/default_content.hpp"
#include "content/loader.hpp"
#include "host/class_registry.hpp"
#include "navigation/loader_bases.hpp"

namespace app::web {
namespace {

// A control's id is its object's slot and generation in one double, exact below 2^53.
constexpr double slot_scale = 4294967296.0; // 2^32, above every generation
constexpr std::uint32_t slot_limit = 1U << 20;

std::string_view event_kind(host::EventKind kind) noexcept {
    switch (kind) {
    case host::EventKind::Screen: return "screen";
    case host::EventKind::Open: return "open";
    case host::EventKind::Quit: return "quit";
    case host::EventKind::Link: return "link";
    case host::EventKind::Log: return "log";
    case host::EventKind::MissingScreen: return "missing-screen";
    case host::EventKind::BadFrameTime: return "bad-frame-time";
    }
    return "log";
}

/// What calling a bound operation does: open a screen (at once) or hand over a link.
struct Effect {
    ControlKind kind = ControlKind::None;
    std::string_view target;
};

Effect effect_of(const content::ObjectSpec& spec, const content::Binding& binding) {
    if (binding.component >= spec.components.size()) return {};
    const host::ClassInfo* cls = spec.components[binding.component].resolved;
    if (cls == nullptr || binding.resolved == nullptr || binding.resolved != cls->role_operation()) return {};
    switch (cls->role) {
    case host::Role::Tap:
    case host::Role::Hold: return {ControlKind::Tap, cls->target};
    case host::Role::Link: return {ControlKind::Link, cls->link};
    case host::Role::Back:
    case host::Role::Quit:
    case host::Role::None: break;
    }
    return {};
}

} // namespace

std::string_view to_string(ControlKind kind) noexcept {
    switch (kind) {
    case ControlKind::Tap: return "tap";
    case ControlKind::Hold: return "hold";
    case ControlKind::Link: return "link";
    case ControlKind::Back: return "back";
    case ControlKind::Quit: return "quit";
    case ControlKind::None: return "none";
    }
    return "none";
}

/// Keeps each event of the record as the page reads it, until the page takes them.
class Bridge::Collector final : public host::EventSink {
public:
    void on_event(const host::Event& event) override {
        events.push_back(EventView{event.frame, std::string(event_kind(event.kind)), std::string(event.text),
                                   host::trace_line(event)});
    }
    std::vector<EventView> events;
};

Bridge::Bridge() : content_(&content::default_content()), collector_(std::make_unique<Collector>()) {}

Bridge::~Bridge() {
    runtime_.reset();
    stage_.reset();
}

std::vector<std::string> Bridge::load(std::string_view text, std::string_view file) {
    // The page hands over no pictures yet: a content that names one is refused as unfetched.
    content::LoadedContent read = content::load_content_text(text, content::GivenPictures(std::string(file) + ": "));
    if (!read.content) return content::report(read.diagnostics, file);
    runtime_.reset();
    stage_.reset();
    loaded_ = std::make_unique<content::Content>(std::move(*read.content));
    content_ = loaded_.get();
    return {};
}

void Bridge::load_built_in() {
    runtime_.reset();
    stage_.reset();
    loaded_.reset();
    content_ = &content::default_content();
}

bool Bridge::start(std::string_view screen) {
    const std::string_view first = screen.empty() ? std::string_view(content_->start) : screen;
    if (content_->screens.find(first) == content_->screens.end()) return false;
    runtime_.reset();
    stage_ = std::make_unique<content::Stage>(*content_);
    runtime_ = std::make_unique<host::Runtime>(stage_.get());
    epoch_ = 0;
    collector_->events.clear();
    // The page takes the events as they come; a long run keeps none of them here.
    runtime_->keep_record(false);
    runtime_->set_sink(collector_.get());
    return runtime_->start(first);
}

void Bridge::frame(float seconds) {
    if (runtime_ == nullptr || runtime_->quit_requested()) return;
    runtime_->run_frame(seconds);
}

double Bridge::id_of(host::ObjectId object) {
    if (object.handle.index >= slot_limit) return 0;
    epoch_ = object.handle.epoch;
    return static_cast<double>(object.handle.index) * slot_scale + static_cast<double>(object.handle.generation);
}

std::optional<host::ObjectId> Bridge::object_of(double id) const {
    if (runtime_ == nullptr || epoch_ == 0 || !(id >= 1.0) || id >= static_cast<double>(slot_limit) * slot_scale ||
        std::floor(id) != id)
        return std::nullopt;
    const auto index = static_cast<std::uint32_t>(std::floor(id / slot_scale));
    const auto generation = static_cast<std::uint32_t>(id - static_cast<double>(index) * slot_scale);
    const host::ObjectId object{host::Handle{epoch_, index, generation}};
    if (!runtime_->is_live(object)) return std::nullopt;
    return object;
}

std::optional<host::ObjectId> Bridge::input_target(double control) const {
    if (runtime_ == nullptr || runtime_->quit_requested()) return std::nullopt;
    return object_of(control);
}

bool Bridge::press(double control) {
    const auto object = input_target(control);
    if (object) runtime_->press(*object);
    return object.has_value();
}

bool Bridge::release(double control) {
    const auto object = input_target(control);
    if (object) runtime_->release(*object);
    return object.has_value();
}

bool Bridge::activate(double control) {
    const auto object = input_target(control);
    if (object) runtime_->activate(*object);
    return object.has_value();
}

bool Bridge::reset(double control) {
    const auto object = input_target(control);
    if (object) runtime_->reset(*object);
    return object.has_value();
}

bool Bridge::tap(double control) {
    if (!press(control)) return false;
    (void)release(control);
    (void)activate(control);
    return true;
}

void Bridge::back() {
    if (runtime_ == nullptr || runtime_->quit_requested()) return;
    runtime_->release_key(navigation::back_key);
}

std::string Bridge::screen() const { return runtime_ == nullptr ? std::string() : std::string(runtime_->current_screen()); }

std::vector<ControlView> Bridge::controls() {
    std::vector<ControlView> views;
    if (runtime_ == nullptr) return views;
    for (const content::Control& control : stage_->controls(*runtime_)) {
        const host::Object* object = runtime_->object(control.object);
        if (object == nullptr) continue;
        ControlView view{id_of(control.object), std::string(control.name), std::string(control.label),
                         ControlKind::None, {}, control.kept, false, 0.0F};
        const content::ObjectSpec* spec = stage_->spec_of(control.object);
        bool back = false;
        bool quits = false;
        std::string_view back_to;
        for (std::size_t i = 0; i < object->component_count(); ++i) {
            const host::Component& component = object->component(i);
            const host::ClassInfo* cls = component.class_info();
            if (cls == nullptr) continue;
            // A hold loader makes a hold control only where its hold calls something: bound
            // through `activate` alone, it opens on a tap.
            if (cls->role == host::Role::Hold && view.kind != ControlKind::Hold && (spec == nullptr || control.holds)) {
                view.kind = ControlKind::Hold;
                // What the hold calls, where the content says: its first listener's effect.
                view.target = spec == nullptr ? cls->target : std::string_view();
                if (spec != nullptr && i < spec->components.size() && spec->components[i].on_long_click &&
                    !spec->components[i].on_long_click->empty()) {
                    view.target = effect_of(*spec, spec->components[i].on_long_click->front()).target;
                }
            }
            if (cls->role == host::Role::Hold) {
                const host::HoldState state = host::hold_state(component);
                if (state.held && state.required_time > 0.0F) {
                    view.held = true;
                    view.progress = std::max(view.progress, std::clamp(state.held_time / state.required_time, 0.0F, 1.0F));
                }
            }
            quits = quits || cls->role == host::Role::Quit;
            if (cls->role == host::Role::Back && !back) {
                back = true;
                back_to = cls->target;
            }
        }
        if (view.kind != ControlKind::Hold && spec != nullptr && !spec->activate.empty()) {
            const Effect effect = effect_of(*spec, spec->activate.front());
            view.kind = effect.kind == ControlKind::None ? ControlKind::Tap : effect.kind;
            view.target = effect.target;
        }
        if (view.kind == ControlKind::None && quits) view.kind = ControlKind::Quit;
        if (view.kind == ControlKind::None && back) {
            view.kind = ControlKind::Back;
            view.target = back_to;
        }
        views.push_back(std::move(view));
    }
    return views;
}

BackView Bridge::back_view() const {
    BackView view;
    if (runtime_ == nullptr || runtime_->quit_requested()) return view;
    // The back handlers step in the order of the objects; the first request is carried out,
    // and a quit ends the run before any screen is built.
    runtime_->for_each_object([&](const host::Object& object) {
        for (std::size_t i = 0; i < object.component_count(); ++i) {
            const host::ClassInfo* cls = object.component(i).class_info();
            if (cls == nullptr) continue;
            if (cls->role == host::Role::Quit) view = BackView{ControlKind::Quit, {}};
            if (cls->role == host::Role::Back && view.kind == ControlKind::None) {
                view = BackView{ControlKind::Back, std::string(cls->target)};
            }
        }
    });
    // A request for a screen that the content lacks changes nothing.
    if (view.kind == ControlKind::Back && !stage_->has_screen(view.target)) view = BackView{};
    return view;
}

double Bridge::find(std::string_view name) {
    if (runtime_ == nullptr) return 0;
    const std::optional<content::Control> control = stage_->find_control(*runtime_, name);
    return control ? id_of(control->object) : 0;
}

std::vector<EventView> Bridge::take_events() { return std::exchange(collector_->events, {}); }

bool Bridge::quit() const noexcept { return runtime_ != nullptr && runtime_->quit_requested(); }

bool Bridge::busy() const {
    if (runtime_ == nullptr || runtime_->quit_requested()) return false;
    if (runtime_->has_pending_input()) return true;
    bool held = false;
    runtime_->for_each_object([&](const host::Object& object) {
        for (std::size_t i = 0; i < object.component_count() && !held; ++i)
            held = host::hold_state(object.component(i)).held;
    });
    return held;
}

std::uint64_t Bridge::frame_count() const noexcept { return runtime_ == nullptr ? 0 : runtime_->frame(); }

} // namespace app::web
