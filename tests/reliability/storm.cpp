// Running a storm of actions and checking, after every frame, what must always hold.
#include "tests/reliability/storm.hpp"

#include <charconv>
#include <string_view>

#include "navigation/catalogue.hpp"
#include "navigation/loaders.hpp"

namespace screens_reliability {
namespace {

constexpr std::string_view kind_name(ActionKind kind) noexcept {
    switch (kind) {
    case ActionKind::Frames: return "frames";
    case ActionKind::Press: return "press";
    case ActionKind::Release: return "release";
    case ActionKind::Tap: return "tap";
    case ActionKind::Reset: return "reset";
    case ActionKind::Back: return "back";
    case ActionKind::StalePress: return "stale-press";
    case ActionKind::StaleRelease: return "stale-release";
    }
    return "?";
}

std::string describe(const host::Object& object) { return "'" + std::string(object.name()) + "'"; }

// The shortest text that reads back as the same float: a timer of 1e-07 must not print as 0.
std::string seconds(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end) + " s";
}

// What a storm holds on to between frames: the objects that were kept at the end of the last
// frame, and controls seen on earlier screens (stale handles are input too).
class Storm {
public:
    explicit Storm(const content::Content& content) : content_(content), stage_(content), runtime_(&stage_) {}

    std::optional<Broken> run(std::string_view start, const std::vector<Action>& actions) {
        if (!runtime_.start(start)) return Broken{0, 0, "the start screen did not open"};
        if (auto rule = check()) return Broken{0, runtime_.frame(), *rule};
        for (std::size_t i = 0; i < actions.size() && !runtime_.quit_requested(); ++i) {
            if (auto rule = act(actions[i])) return Broken{i + 1, runtime_.frame(), *rule};
        }
        // Input given after the last frame still arrives.
        if (!runtime_.quit_requested() && runtime_.has_pending_input()) {
            runtime_.run_frame(storm_frame_times[3]);
            if (auto rule = check()) return Broken{actions.size(), runtime_.frame(), *rule};
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> act(const Action& action) {
        if (action.kind == ActionKind::Frames) {
            const float frame_time = storm_frame_times[action.frame_time % std::size(storm_frame_times)];
            for (unsigned n = 0; n < action.count && !runtime_.quit_requested(); ++n) {
                runtime_.run_frame(frame_time);
                if (auto rule = check()) return rule;
            }
            return std::nullopt;
        }
        if (action.kind == ActionKind::Back) {
            runtime_.release_key(navigation::back_key);
            return std::nullopt;
        }
        const host::PointerData pointer{action.pointer, 0, 0.0F, 0.0F};
        std::optional<host::ObjectId> target;
        if (action.kind == ActionKind::StalePress || action.kind == ActionKind::StaleRelease) {
            if (!seen_.empty()) target = seen_[action.control % seen_.size()];
        } else {
            const std::vector<content::Control> controls = stage_.controls(runtime_);
            if (!controls.empty()) target = controls[action.control % controls.size()].object;
            if (target && seen_.size() < seen_limit) {
                seen_.push_back(*target);
            } else if (target) {
                seen_[action.control % seen_limit] = *target;
            }
        }
        if (!target) return std::nullopt;
        switch (action.kind) {
        case ActionKind::Press:
        case ActionKind::StalePress: runtime_.press(*target, pointer); break;
        case ActionKind::Release:
        case ActionKind::StaleRelease: runtime_.release(*target, pointer); break;
        case ActionKind::Tap:
            runtime_.press(*target, pointer);
            runtime_.release(*target, pointer);
            runtime_.activate(*target);
            break;
        case ActionKind::Reset: runtime_.reset(*target); break;
        case ActionKind::Frames:
        case ActionKind::Back: break;
        }
        return std::nullopt;
    }

    // Every rule, after a frame. The first one broken is the answer.
    std::optional<std::string> check() {
        if (auto rule = check_record()) return rule;
        if (!content_.screens.contains(runtime_.current_screen()))
            return "the current screen '" + std::string(runtime_.current_screen()) + "' is not in the content";
        if (auto rule = check_components()) return rule;
        if (auto rule = check_single<navigation::Loader_love_nato>("Loader_love_nato")) return rule;
        if (auto rule = check_single<navigation::Loader_ltr_02>("Loader_ltr_02")) return rule;
        return check_kept();
    }

    std::optional<std::string> check_record() {
        std::optional<std::string> broken;
        for (const host::Event& event : runtime_.record()) {
            if (broken) break;
            const bool names_screen = event.kind == host::EventKind::Open || event.kind == host::EventKind::Screen ||
                                      event.kind == host::EventKind::MissingScreen;
            if (names_screen && !navigation::contains(event.text))
                broken = "a request names '" + std::string(event.text) + "', which is no catalogue name";
            if (event.kind == host::EventKind::Screen && !content_.screens.contains(event.text))
                broken = "the host opened '" + std::string(event.text) + "', which the content does not have";
        }
        runtime_.clear_record();
        return broken;
    }

    // Components, paired with the content that made them. A hold loader that is not held has
    // a timer of 0, and one that is held is below its threshold after a completed frame. A
    // live single-instance loader is the registered one (a further one is gone by the end of
    // its creation), so with dontDestroy on it is kept.
    std::optional<std::string> check_components() {
        std::optional<std::string> broken;
        runtime_.for_each_object([&](const host::Object& object) {
            const content::ObjectSpec* spec = stage_.spec_of(object.id());
            if (broken || spec == nullptr) return;
            for (std::size_t i = 0; i < object.component_count() && i < spec->components.size(); ++i) {
                const host::ClassInfo* info = spec->components[i].resolved;
                if (info == nullptr) continue;
                if (info->dont_destroy != nullptr && *info->dont_destroy(object.component(i)) && !is_kept(object.id())) {
                    broken = "the registered " + std::string(info->name) + " on " + describe(object) +
                             " has dontDestroy on but is not kept across screen changes";
                }
                if (info->hold_state == nullptr) continue;
                const host::HoldState state = info->hold_state(object.component(i));
                if (!state.held && state.held_time != 0.0F) {
                    broken = "the hold loader " + std::string(info->name) + " on " + describe(object) +
                             " is idle with a timer of " + seconds(state.held_time);
                } else if (state.held && !(state.held_time < state.required_time)) {
                    broken = "the hold loader " + std::string(info->name) + " on " + describe(object) +
                             " is still held at " + seconds(state.held_time) + ", past its threshold";
                }
            }
        });
        return broken;
    }

    // At most one live instance per single-instance class. Reading Instance here would hide a
    // live instance that lost its registration (it searches and registers it again), so the
    // count is the test: an unregistered live instance lets the next one register as well.
    template <class T>
    std::optional<std::string> check_single(std::string_view name) const {
        std::size_t live = 0;
        runtime_.for_each_object([&](const host::Object& object) {
            for (std::size_t i = 0; i < object.component_count(); ++i) {
                if (dynamic_cast<const T*>(&object.component(i)) != nullptr) ++live;
            }
        });
        if (live > 1) return std::to_string(live) + " live instances of " + std::string(name);
        return std::nullopt;
    }

    std::optional<std::string> check_kept() {
        for (const host::ObjectId id : kept_) {
            if (!runtime_.is_live(id)) return "a kept object was destroyed";
            if (!is_kept(id)) return "the kept object " + describe(*runtime_.object(id)) + " is no longer kept";
        }
        kept_.clear();
        runtime_.for_each_object([&](const host::Object& object) {
            if (is_kept(object.id())) kept_.push_back(object.id());
        });
        return std::nullopt;
    }

    bool is_kept(host::ObjectId id) const {
        for (const host::Object* at = runtime_.object(id); at != nullptr; at = runtime_.object(at->parent())) {
            if (at->kept()) return true;
        }
        return false;
    }

    static constexpr std::size_t seen_limit = 32;

    const content::Content& content_;
    content::Stage stage_;
    host::Runtime runtime_;
    std::vector<host::ObjectId> kept_;
    std::vector<host::ObjectId> seen_;
};

} // namespace

void showValue(const Action& action, std::ostream& out) {
    out << kind_name(action.kind);
    switch (action.kind) {
    case ActionKind::Frames:
        out << ' ' << unsigned{action.count} << " x "
            << seconds(storm_frame_times[action.frame_time % std::size(storm_frame_times)]);
        break;
    case ActionKind::Back: break;
    default: out << " control#" << action.control << " pointer " << unsigned{action.pointer}; break;
    }
}

std::optional<Broken> run_storm(const content::Content& content, std::string_view start,
                                const std::vector<Action>& actions) {
    return Storm(content).run(start, actions);
}

} // namespace screens_reliability
