// Property tests: random storms of frames and input on the built-in content and on small
// contents full of single-instance loaders; every rule holds after every frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "content/binder.hpp"
#include "content/default_content.hpp"
#include "navigation/catalogue.hpp"
#include "tests/reliability/property.hpp"
#include "tests/reliability/storm.hpp"

namespace screens_reliability {
namespace {

// [SECTION] Generators

rc::Gen<Action> action_gen() {
    // Weighted: frames most often, so that holds run their course; shrinking goes towards
    // one still frame.
    return rc::gen::apply(
        [](int pick, std::uint32_t control, std::uint8_t frame_time, std::uint8_t count, std::uint8_t pointer) {
            static constexpr ActionKind kinds[] = {
                ActionKind::Frames,  ActionKind::Frames,     ActionKind::Frames,      ActionKind::Frames,
                ActionKind::Frames,  ActionKind::Frames,     ActionKind::Press,       ActionKind::Press,
                ActionKind::Press,   ActionKind::Release,    ActionKind::Release,     ActionKind::Tap,
                ActionKind::Tap,     ActionKind::Tap,        ActionKind::Reset,       ActionKind::Back,
                ActionKind::Back,    ActionKind::StalePress, ActionKind::StaleRelease};
            return Action{kinds[pick], control, frame_time, count, pointer};
        },
        rc::gen::inRange(0, 19), rc::gen::inRange<std::uint32_t>(0, 1000),
        rc::gen::inRange<std::uint8_t>(0, static_cast<std::uint8_t>(std::size(storm_frame_times))),
        rc::gen::inRange<std::uint8_t>(1, 40), rc::gen::inRange<std::uint8_t>(0, 3));
}

rc::Gen<std::vector<Action>> storm_gen() { return rc::gen::container<std::vector<Action>>(action_gen()); }

// A small content: a few screens of the catalogue with objects that carry the two
// single-instance loaders (dontDestroy absent, off or on, several per screen and per object),
// hold and tap loaders between the screens, back handlers, and now and then Exit.
constexpr std::string_view plan_screens[] = {"main_menu", "love", "love_nato", "ltr_00", "ltr_02", "ltr_02_01", "info"};
constexpr std::string_view plan_classes[] = {
    "Loader_love_nato",  "Loader_ltr_02",     "Loader_love_nato", "Loader_ltr_02", "Loader_main_menu",
    "Loader_love",       "Loader_ltr_00",     "Loader_ltr_02_01", "Loader_info",   "Back_to_main_menu",
    "Back_to_love",      "Back_to_ltr_02",    "Back_to_ltr_02_01", "Back_to_info", "Exit"};

struct ComponentPlan {
    std::uint8_t cls = 0;
    std::uint8_t dont_destroy = 0; ///< absent, off, on
    std::uint8_t long_click = 0;   ///< absent, empty, its own Load_, its own and the object's tap loaders
};

struct ObjectPlan {
    std::vector<ComponentPlan> components;
    bool under_previous = false; ///< a child of the object before it
    bool activate = false;       ///< tapping it calls its tap loaders
};

struct ScreenPlan {
    std::uint8_t screen = 0;
    std::vector<ObjectPlan> objects;
};

using ContentPlan = std::vector<ScreenPlan>;

void showValue(const ScreenPlan& plan, std::ostream& out) {
    out << plan_screens[plan.screen % std::size(plan_screens)] << ":";
    for (const ObjectPlan& object : plan.objects) {
        out << (object.under_previous ? " (child)[" : " [");
        for (const ComponentPlan& component : object.components) {
            static constexpr const char* settings[] = {"", " dontDestroy=false", " dontDestroy=true"};
            static constexpr const char* clicks[] = {"", " onLongClick=[]", " onLongClick=[own]",
                                                     " onLongClick=[own, taps]"};
            out << ' ' << plan_classes[component.cls % std::size(plan_classes)] << settings[component.dont_destroy % 3]
                << clicks[component.long_click % 4];
        }
        out << (object.activate ? " ] tap-bound" : " ]");
    }
}

// A short list: its length is drawn at a small size, its elements at the size of the run.
// (Resizing the whole list would draw the elements from the bottom of their ranges only,
// since rapidcheck's ranges grow with the size.)
template <class T>
rc::Gen<std::vector<T>> up_to(int most, rc::Gen<T> element) {
    return rc::gen::withSize([most, element](int size) {
        return rc::gen::resize(most, rc::gen::container<std::vector<T>>(rc::gen::resize(size, element)));
    });
}

rc::Gen<ContentPlan> content_plan_gen() {
    const auto component = rc::gen::construct<ComponentPlan>(
        rc::gen::inRange<std::uint8_t>(0, static_cast<std::uint8_t>(std::size(plan_classes))),
        rc::gen::inRange<std::uint8_t>(0, 3), rc::gen::inRange<std::uint8_t>(0, 4));
    // Mostly bound to their taps: a tap on a control that calls nothing goes nowhere.
    const auto mostly = rc::gen::map(rc::gen::inRange(0, 4), [](int n) { return n != 0; });
    const auto object = rc::gen::construct<ObjectPlan>(up_to(3, component), rc::gen::arbitrary<bool>(), mostly);
    const auto screen = rc::gen::construct<ScreenPlan>(
        rc::gen::inRange<std::uint8_t>(0, static_cast<std::uint8_t>(std::size(plan_screens))), up_to(5, object));
    return rc::gen::suchThat(up_to(6, screen), [](const ContentPlan& plan) { return !plan.empty(); });
}

content::Binding call(std::string_view class_name) {
    return content::Binding{std::string(class_name), "Load_" + std::string(class_name.substr(7))};
}

content::Content build_content(const ContentPlan& plan) {
    content::Content built;
    built.start = plan_screens[plan.front().screen % std::size(plan_screens)];
    std::size_t names = 0;
    for (const ScreenPlan& screen : plan) {
        std::vector<content::ObjectSpec>& objects =
            built.screens[std::string(plan_screens[screen.screen % std::size(plan_screens)])].objects;
        for (const ObjectPlan& object_plan : screen.objects) {
            content::ObjectSpec object;
            object.name = "o" + std::to_string(names++);
            object.label = object.name;
            std::vector<std::string_view> taps;
            for (const ComponentPlan& component_plan : object_plan.components) {
                const std::string_view cls = plan_classes[component_plan.cls % std::size(plan_classes)];
                if (cls.starts_with("Loader_") && navigation::lookup(cls.substr(7))->family == navigation::LoaderFamily::tap)
                    taps.push_back(cls);
            }
            for (const ComponentPlan& component_plan : object_plan.components) {
                const std::string_view cls = plan_classes[component_plan.cls % std::size(plan_classes)];
                content::ComponentSpec component{std::string(cls)};
                const navigation::ScreenEntry* opens = cls.starts_with("Loader_") ? navigation::lookup(cls.substr(7)) : nullptr;
                if (opens != nullptr && opens->single_instance && component_plan.dont_destroy % 3 != 0) {
                    component.has_dont_destroy = true;
                    component.dont_destroy = component_plan.dont_destroy % 3 == 2;
                }
                if (opens != nullptr && opens->family == navigation::LoaderFamily::hold && component_plan.long_click % 4 != 0) {
                    std::vector<content::Binding> listeners;
                    if (component_plan.long_click % 4 >= 2) listeners.push_back(call(cls));
                    if (component_plan.long_click % 4 == 3)
                        for (const std::string_view tap : taps) listeners.push_back(call(tap));
                    component.has_on_long_click = true;
                    component.on_long_click = std::move(listeners);
                }
                object.components.push_back(std::move(component));
            }
            if (object_plan.activate)
                for (const std::string_view tap : taps) object.activate.push_back(call(tap));
            if (object_plan.under_previous && !objects.empty()) {
                objects.back().children.edit().push_back(std::move(object));
            } else {
                objects.push_back(std::move(object));
            }
        }
    }
    return built;
}

std::string explain(const Broken& broken) {
    return "after " + std::to_string(broken.actions) + " actions, in frame " + std::to_string(broken.frame) + ": " +
           broken.rule;
}

// [SECTION] Properties

TEST(Storms, BuiltInContentKeepsEveryRuleThroughRandomInput) {
    // Storms from every screen, not only the start: a random walk from main_menu seldom goes deep.
    const auto screens = navigation::all_screens();
    check_property("built-in content", 2000, 200, [&] {
        const std::string_view start = screens[*rc::gen::inRange<std::size_t>(0, screens.size())].name;
        const std::vector<Action> actions = *storm_gen();
        const auto broken = run_storm(content::default_content(), start, actions);
        if (broken) RC_FAIL("from " + std::string(start) + ", " + explain(*broken));
    });
}

TEST(Storms, SingleInstanceContentsKeepEveryRuleThroughRandomInput) {
    check_property("single-instance contents", 3000, 150, [] {
        const ContentPlan plan = *content_plan_gen();
        content::Content built = build_content(plan);
        const std::vector<content::Diagnostic> errors = content::bind(built);
        if (!errors.empty()) RC_FAIL("the generated content does not bind: " + content::format(errors.front(), "plan"));
        const std::vector<Action> actions = *storm_gen();
        const auto broken = run_storm(built, built.start, actions);
        if (broken) RC_FAIL(explain(*broken));
    });
}

} // namespace
} // namespace screens_reliability
