// The web app's bridge: content and its pictures, runs, input by control id, and the view.
#include "app/web/bridge.hpp"

#include <cmath>
#include <utility>

#include "content/default_content.hpp"
#include "content/loader.hpp"
#include "content/reader.hpp"
#include "navigation/loader_bases.hpp"

namespace app::web {
namespace {

// A control's id is its object's slot and generation in one double, exact below 2^53.
constexpr double slot_scale = 4294967296.0; // 2^32, above every generation
constexpr std::uint32_t slot_limit = 1U << 20;

double id_for(host::ObjectId object) noexcept {
    return static_cast<double>(object.handle.index) * slot_scale + static_cast<double>(object.handle.generation);
}

/// The page's clock (milliseconds, a double) as the guard's wrapping 32-bit one.
std::uint32_t page_ms(double at) noexcept {
    if (!std::isfinite(at)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(at))));
}

} // namespace

/// Keeps each event of the record as the page reads it, until the page takes them.
class Bridge::Collector final : public host::EventSink {
public:
    void on_event(const host::Event& event) override {
        if (event.kind == host::EventKind::Screen) ++screens_built;
        events.push_back(EventView{event.frame, host::event_name(event.kind), std::string(event.text),
                                   host::trace_line(event)});
    }
    std::vector<EventView> events;
    std::uint64_t screens_built = 0;
};

Bridge::Bridge() : content_(&content::default_content()), collector_(std::make_unique<Collector>()) {}

Bridge::~Bridge() {
    presses_.reset();
    runtime_.reset();
    stage_.reset();
}

std::vector<std::string> Bridge::picture_paths(std::string_view text) {
    const content::ReadResult read = content::read_content(text);
    std::vector<std::string> paths;
    if (!read.content) return paths;
    for (std::string& path : content::picture_paths(*read.content)) {
        if (!content::picture_path_problem(path)) paths.push_back(std::move(path));
    }
    return paths;
}

void Bridge::give_picture(std::string path, content::PictureBytes read) { given_[std::move(path)] = std::move(read); }

std::vector<std::string> Bridge::load(std::string_view text, std::string_view file) {
    // Pictures are named as `screens check` names them: the content's folder as given, then
    // the path ("bad/pictures/logo.png" for ?content=bad/content.json).
    const std::size_t slash = file.rfind('/');
    content::GivenPictures files(std::string(slash == std::string_view::npos ? std::string_view() : file.substr(0, slash + 1)));
    for (auto& [path, read] : std::exchange(given_, {})) files.give(path, std::move(read));
    content::LoadedContent read = content::load_content_text(text, files);
    if (!read.content) return content::report(read.diagnostics, file, read.stopped ? content::default_max_errors : 0);
    view_ = {};
    presses_.reset();
    runtime_.reset();
    stage_.reset();
    loaded_ = std::make_unique<content::Content>(std::move(*read.content));
    content_ = loaded_.get();
    pictures_ = std::move(read.pictures);
    return {};
}

void Bridge::load_built_in() {
    view_ = {};
    presses_.reset();
    runtime_.reset();
    stage_.reset();
    loaded_.reset();
    pictures_.clear();
    content_ = &content::default_content();
}

bool Bridge::start(std::string_view screen) {
    const std::string_view first = screen.empty() ? std::string_view(content_->start) : screen;
    if (content_->screens.find(first) == content_->screens.end()) return false;
    view_ = {};
    presses_.reset();
    runtime_.reset();
    stage_ = std::make_unique<content::Stage>(*content_);
    runtime_ = std::make_unique<host::Runtime>(stage_.get());
    presses_ = std::make_unique<view::PressRule>(*runtime_);
    guard_.restart();
    epoch_ = 0;
    collector_->events.clear();
    // The page takes the events as they come; a long run keeps none of them here.
    runtime_->keep_record(false);
    runtime_->set_sink(collector_.get());
    const bool started = runtime_->start(first);
    follow_view();
    return started;
}

void Bridge::follow_view() {
    if (runtime_ == nullptr) return;
    if (collector_->screens_built == screens_seen_ && runtime_->live_object_count() == objects_seen_ &&
        view_version_ != 0)
        return;
    screens_seen_ = collector_->screens_built;
    objects_seen_ = runtime_->live_object_count();
    ++view_version_;
    view_ = view::make_screen_view(*stage_, *runtime_, &pictures_);
}

void Bridge::frame(float seconds) {
    if (runtime_ == nullptr || runtime_->quit_requested()) return;
    runtime_->run_frame(seconds);
    follow_view();
}

double Bridge::id_of(host::ObjectId object) {
    if (object.handle.index >= slot_limit) return 0;
    epoch_ = object.handle.epoch;
    return id_for(object);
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
    if (object) presses_->press(*object);
    return object.has_value();
}

bool Bridge::let_go(double control, bool over) {
    const auto object = input_target(control);
    return object && presses_->release(*object, over);
}

bool Bridge::release(double control) {
    const auto object = input_target(control);
    if (object) (void)presses_->release(*object, false);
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
    (void)let_go(control, true);
    return true;
}

void Bridge::back() {
    if (runtime_ == nullptr || runtime_->quit_requested()) return;
    runtime_->release_key(navigation::back_key);
}

void Bridge::screen_shown(double at) { guard_.screen_shown(page_ms(at)); }

bool Bridge::may_press(double at) const noexcept { return guard_.allows(page_ms(at)); }

std::string Bridge::screen() const { return runtime_ == nullptr ? std::string() : std::string(runtime_->current_screen()); }

PageView Bridge::page_view() {
    PageView page;
    if (runtime_ == nullptr) return page;
    page.screen = view_;
    // Once the app has quit, the back key does nothing more.
    if (runtime_->quit_requested()) page.screen.back = {};
    page.ids.reserve(page.screen.controls.size());
    for (const view::ControlView& control : page.screen.controls) page.ids.push_back(id_of(control.object));
    return page;
}

std::vector<HeldControl> Bridge::holds() const {
    std::vector<HeldControl> held;
    if (runtime_ == nullptr) return held;
    for (const view::ControlView& control : view_.controls) {
        if (!control.hold) continue;
        const view::HoldProgress progress = view::hold_progress(*runtime_, control);
        if (!progress.held) continue;
        held.push_back(HeldControl{id_for(control.object), progress.fraction});
    }
    return held;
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
