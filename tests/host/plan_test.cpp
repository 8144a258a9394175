// Objects made from a plan: the same screen, the same order of everything, as made one at a time.
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/class_info.hpp"
#include "host/runtime.hpp"
#include "host/screen_plan.hpp"
#include "tests/host/probe.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::ListenerPlan;
using host::ObjectPlan;
using host::Runtime;
using host::ScreenPlan;
using Lines = std::vector<std::string>;

Journal* journal_now = nullptr; // the journal of the run under way

// A component made from a class entry, labelled with the entry's name. A press makes it step:
// on its second step it invokes its listeners and goes idle again.
class Planned : public host::Component {
public:
    explicit Planned(const host::ClassInfo& cls) : Component(cls), journal_(*journal_now), label_(cls.name) {}
    Planned(const Planned&) = delete;
    Planned& operator=(const Planned&) = delete;
    ~Planned() override { note("destroy"); }

    void on_create() override {
        where_ = host().object(object())->name();
        note("create");
        if (label_ == "Keeper") {
            host().keep_across_screens(object());
        } else if (label_ == "Culler") {
            host().destroy_object(object());
        }
    }
    void step() override {
        note("step");
        if (++steps_ < 2) return;
        steps_ = 0;
        held_ = false;
        onLongClick.invoke(host());
    }
    void on_pointer_down(const host::PointerData& /*pointer*/) override { held_ = true; }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    [[nodiscard]] const bool* step_gate() const noexcept override { return label_ == "Ticker" ? nullptr : &held_; }
    void hit() { note("hit"); }

    host::ListenerList onLongClick;

private:
    // By the name of its object, taken when it is created: a destroyed object is not read.
    void note(std::string_view what) { journal_.add(host().frame(), what, where_ + ":" + std::string(label_)); }
    Journal& journal_;
    std::string_view label_;
    std::string where_ = "?";
    bool held_ = false;
    int steps_ = 0;
};

constexpr host::Operation hit_operation[] = {host::operation_of<Planned, &Planned::hit>("hit")};
constexpr host::ClassInfo holder = host::class_info<Planned>("Holder", hit_operation);
constexpr host::ClassInfo ticker = host::class_info<Planned>("Ticker", hit_operation);
constexpr host::ClassInfo keeper = host::class_info<Planned>("Keeper", hit_operation);
constexpr host::ClassInfo culler = host::class_info<Planned>("Culler", hit_operation);

// A screen as the tests write it: each object with its parent and how many of the classes and
// listeners, taken in turn, are its own. `long_click` listeners join the owner's onLongClick,
// `tap` ones their object's activation.
struct Node {
    std::string_view name;
    std::uint32_t parent = ObjectPlan::top_level;
    std::uint32_t components = 0;
    std::uint32_t listeners = 0;
};
struct Shape {
    std::vector<Node> objects;
    std::vector<const host::ClassInfo*> classes;
    std::vector<ListenerPlan> listeners;
};

ListenerPlan long_click(std::uint32_t owner, std::uint32_t target) {
    return ListenerPlan{owner, target, hit_operation[0].call, holder.long_click};
}
ListenerPlan tap(std::uint32_t target) { return ListenerPlan{0, target, hit_operation[0].call, nullptr}; }

ScreenPlan plan_of(const Shape& shape) {
    ScreenPlan plan;
    std::size_t next = 0;
    std::size_t next_listener = 0;
    for (const Node& row : shape.objects) {
        plan.add_object(row.name, row.parent);
        for (std::uint32_t i = 0; i < row.components; ++i) plan.add_component(*shape.classes[next++]);
        for (std::uint32_t i = 0; i < row.listeners; ++i) {
            const ListenerPlan& bound = shape.listeners[next_listener++];
            plan.add_listener(bound.target, bound.call, bound.list, bound.owner);
        }
    }
    return plan;
}

void build_from_plan(Runtime& runtime, const ScreenPlan& plan) {
    std::vector<host::Component*> components(plan.components().size());
    runtime.create_objects(plan, components);
}

// The same, by the calls that a screen source makes one at a time, reading what the plan holds.
void build_one_by_one(Runtime& runtime, const ScreenPlan& plan) {
    std::vector<host::ObjectId> objects;
    std::vector<host::ComponentId> components;
    std::size_t next = 0;
    std::size_t next_listener = 0;
    for (const ObjectPlan& row : plan.objects()) {
        const host::ObjectId object = runtime.create_object(
            plan.name(row), row.parent == ObjectPlan::top_level ? host::ObjectId{} : objects[row.parent]);
        objects.push_back(object);
        for (std::uint32_t i = 0; i < row.components; ++i, ++next) {
            components.push_back(runtime.add_component(object, *plan.components()[next].cls, Runtime::Creation::WithScreen));
        }
        for (std::uint32_t i = 0; i < row.listeners; ++i, ++next_listener) {
            const ListenerPlan& bound = plan.listeners()[next_listener];
            const host::Listener listener{components[bound.target], bound.call};
            if (bound.list != nullptr) {
                bound.list(*runtime.get(components[bound.owner]))->add(listener);
            } else {
                runtime.object(object)->on_activate().add(listener);
            }
        }
    }
}

// Starts on `one`, holds its control `a`, taps `b`, goes to `two` and back: the journal of it all.
Lines run(const Shape& shape, void (*build)(Runtime&, const ScreenPlan&)) {
    Journal journal;
    journal_now = &journal;
    {
        const ScreenPlan one = plan_of(shape);
        const ScreenPlan two = plan_of({{Node{"z", ObjectPlan::top_level, 1, 0}}, {&ticker}, {}});
        FixtureScreens screens;
        screens.add("one", [&](Runtime& rt) { build(rt, one); });
        screens.add("two", [&](Runtime& rt) { build(rt, two); });
        Runtime runtime(&screens);
        EXPECT_TRUE(runtime.start("one"));
        runtime.run_frame(0.1F);
        runtime.press(find_object(runtime, "a"));
        for (int i = 0; i < 3; ++i) runtime.run_frame(0.1F);
        if (const host::ObjectId b = find_object(runtime, "b"); !b.is_null()) runtime.activate(b);
        runtime.run_frame(0.1F);
        for (const char* screen : {"two", "one", "one"}) {
            runtime.request_screen(screen);
            runtime.run_frame(0.1F);
            runtime.press(find_object(runtime, "a"));
            for (int i = 0; i < 2; ++i) runtime.run_frame(0.1F);
        }
        journal.add(runtime.frame(), "objects", std::to_string(runtime.live_object_count()));
    }
    journal_now = nullptr;
    return journal.lines;
}

TEST(ScreenPlan, MakesTheScreenThatTheCallsOneAtATimeMake) {
    const auto top = ObjectPlan::top_level;
    struct Row {
        const char* what;
        Shape shape;
        Lines must_hold; // lines of the journal that show the case was reached, in this order
    };
    const std::vector<Row> rows{
        {"a tree in the order of the walk",
         {{Node{"a", top, 1, 1}, Node{"a1", 0, 1, 0}, Node{"a11", 1, 1, 0}, Node{"b", top, 1, 1}},
          {&holder, &ticker, &ticker, &holder},
          {long_click(0, 0), tap(3)}},
         {"2 step a:Holder", "2 step a1:Ticker", "3 hit a:Holder", "5 hit b:Holder"}},
        {"a child made after a later sibling of its parent: the steps keep the order of the walk",
         {{Node{"a", top, 1, 0}, Node{"b", top, 1, 0}, Node{"a1", 0, 1, 0}},
          {&holder, &ticker, &ticker},
          {}},
         {"1 step a1:Ticker", "1 step b:Ticker"}},
        {"a kept object and one that destroys itself at creation",
         {{Node{"k", top, 1, 0}, Node{"a", top, 1, 0}, Node{"c", top, 1, 0}, Node{"t", top, 1, 0}},
          {&keeper, &holder, &culler, &ticker},
          {}},
         {"0 create c:Culler", "0 destroy c:Culler", "2 step a:Holder"}},
        {"two components on an object, a listener calling the second",
         {{Node{"a", top, 2, 2}}, {&holder, &ticker}, {long_click(0, 1), long_click(0, 0)}},
         {"1 step a:Ticker", "3 hit a:Ticker", "3 hit a:Holder"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Lines planned = run(row.shape, &build_from_plan);
        EXPECT_EQ(planned, run(row.shape, &build_one_by_one));
        auto at = planned.begin();
        for (const std::string& line : row.must_hold) {
            at = std::find(at, planned.end(), line);
            EXPECT_NE(at, planned.end()) << "no line '" << line << "' where it belongs";
        }
    }
}

// A planned object reads its name in the plan; one kept beyond its screen must not, since the
// plan may be gone by then (a stage keeps the plans of its last screens only).
TEST(ScreenPlan, AKeptObjectKeepsItsNamesWhenThePlanGoes) {
    Journal journal;
    journal_now = &journal;
    {
        auto plan = std::make_unique<ScreenPlan>(
            plan_of({{Node{"kept", ObjectPlan::top_level, 1, 0}, Node{"child", 0, 1, 0}, Node{"gone", ObjectPlan::top_level, 1, 0}},
                     {&keeper, &holder, &holder},
                     {}}));
        FixtureScreens screens;
        screens.add("one", [&](Runtime& rt) { build_from_plan(rt, *plan); });
        screens.add("two", [](Runtime& /*rt*/) {});
        Runtime runtime(&screens);
        ASSERT_TRUE(runtime.start("one"));
        runtime.request_screen("two");
        runtime.run_frame(0.1F);
        // Filled again over the names, and then gone with its room.
        plan->clear();
        plan->add_object(std::string(64, 'y'));
        plan.reset();
        std::vector<std::string> left;
        runtime.for_each_object([&](const host::Object& object) { left.emplace_back(object.name()); });
        EXPECT_EQ(left, (std::vector<std::string>{"kept", "child"}));
        EXPECT_FALSE(find_object(runtime, "child").is_null());
    }
    journal_now = nullptr;
}

// A component whose constructor reaches the runtime, or throws, while a plan is being made.
class Intruder : public host::Component {
public:
    explicit Intruder(const host::ClassInfo& cls) : Component(cls) {
        if (cls.name == "Thrower") throw std::runtime_error("no room");
        host::Runtime::current()->create_object("intruder");
    }
};
constexpr host::ClassInfo intruder = host::class_info<Intruder>("Intruder", {});
constexpr host::ClassInfo thrower = host::class_info<Intruder>("Thrower", {});

TEST(ScreenPlanDeathTest, AConstructorThatReachesTheRuntimeIsRefused) {
    FixtureScreens screens;
    const ScreenPlan shape = plan_of({{Node{"a", ObjectPlan::top_level, 1, 0}}, {&intruder}, {}});
    screens.add("one", [&](Runtime& rt) { build_from_plan(rt, shape); });
    Runtime runtime(&screens);
    EXPECT_DEATH(runtime.start("one"), "while it made the objects of a screen");
}

TEST(ScreenPlan, AFactoryThatThrowsLeavesWhatWasMadeWhole) {
    Journal journal;
    journal_now = &journal;
    FixtureScreens screens;
    const ScreenPlan shape = plan_of({{Node{"a", ObjectPlan::top_level, 1, 0}, Node{"b", 0, 1, 0},
                                       Node{"c", ObjectPlan::top_level, 1, 0}},
                                      {&holder, &holder, &thrower},
                                      {}});
    screens.add("one", [&](Runtime& rt) { build_from_plan(rt, shape); });
    {
        Runtime runtime(&screens);
        EXPECT_THROW(runtime.start("one"), std::runtime_error);
        // a and b with their components, and c without: all listed, all counted, all destroyable.
        std::vector<std::string> names;
        runtime.for_each_object([&](const host::Object& object) { names.emplace_back(object.name()); });
        EXPECT_EQ(names, (Lines{"a", "b", "c"}));
        EXPECT_EQ(runtime.live_object_count(), 3U);
        EXPECT_EQ(runtime.live_component_count(), 2U);
        const host::ObjectId a = find_object(runtime, "a");
        const host::ObjectId made_after = runtime.create_object("d");
        EXPECT_TRUE(runtime.is_live(made_after));
        EXPECT_NE(made_after, a);
        runtime.destroy_object(a);
        EXPECT_EQ(runtime.live_object_count(), 2U);
        EXPECT_EQ(runtime.live_component_count(), 0U);
        // The build is over: a component added for a screen is created at once, not left waiting.
        runtime.add_component(made_after, holder, Runtime::Creation::WithScreen);
        EXPECT_NE(std::find(journal.lines.begin(), journal.lines.end(), "0 create d:Holder"), journal.lines.end());
    }
    journal_now = nullptr;
}

// Each rule of a plan is a contract failure where the plan is filled, before any screen is made
// from it; and only a screen source that builds makes a screen from a plan.
TEST(ScreenPlanDeathTest, APlanThatBreaksItsRulesIsRefusedAsItIsFilled) {
    struct Case {
        const char* what;
        void (*fill)(ScreenPlan&);
        const char* message;
    };
    const Case cases[] = {
        {"a component before any object", [](ScreenPlan& plan) { plan.add_component(holder); }, "which comes first"},
        {"a listener before any object", [](ScreenPlan& plan) { plan.add_listener(0, hit_operation[0].call); },
         "which comes first"},
        {"a parent that comes later", [](ScreenPlan& plan) { plan.add_object("a", 1); }, "added before it"},
        {"an object its own parent", [](ScreenPlan& plan) { plan.add_object("a", 0); }, "added before it"},
        {"a listener calling a component not added yet",
         [](ScreenPlan& plan) {
             plan.add_object("a");
             plan.add_component(holder);
             plan.add_listener(1, hit_operation[0].call);
         },
         "component added before it"},
        {"a listener joining the list of a component not added yet",
         [](ScreenPlan& plan) {
             plan.add_object("a");
             plan.add_component(holder);
             plan.add_listener(0, hit_operation[0].call, holder.long_click, 1);
         },
         "component added before it"},
        {"a listener that calls nothing",
         [](ScreenPlan& plan) {
             plan.add_object("a");
             plan.add_component(holder);
             plan.add_listener(0, nullptr);
         },
         "calls an operation"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ScreenPlan plan;
        EXPECT_DEATH(row.fill(plan), row.message);
    }

    FixtureScreens screens;
    Runtime runtime(&screens);
    const ScreenPlan plan = plan_of({{Node{"a", ObjectPlan::top_level, 1, 0}}, {&holder}, {}});
    std::vector<host::Component*> components(1);
    EXPECT_DEATH(runtime.create_objects(plan, components), "only the screen source");
    screens.add("one", [&](Runtime& rt) {
        std::vector<host::Component*> too_few(0);
        rt.create_objects(plan, too_few);
    });
    EXPECT_DEATH(runtime.start("one"), "room for as many components");
}

} // namespace
} // namespace screens_test
