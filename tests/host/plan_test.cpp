// Objects made from a plan: the same screen, the same order of everything, as made one at a time.
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/class_info.hpp"
#include "host/runtime.hpp"
#include "tests/host/probe.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::ComponentPlan;
using host::ListenerPlan;
using host::ObjectPlan;
using host::Runtime;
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

constexpr ComponentPlan made(const host::ClassInfo& cls) noexcept { return ComponentPlan{&cls, cls.create}; }

// A screen as a plan. `long_click` lists join the owner's onLongClick; `tap` ones its object's activation.
struct Shape {
    std::vector<ObjectPlan> objects;
    std::vector<ComponentPlan> classes;
    std::vector<ListenerPlan> listeners;
};

ListenerPlan long_click(std::uint32_t owner, std::uint32_t target) {
    return ListenerPlan{owner, target, hit_operation[0].call, holder.long_click};
}
ListenerPlan tap(std::uint32_t target) { return ListenerPlan{0, target, hit_operation[0].call, nullptr}; }

void build_from_plan(Runtime& runtime, const Shape& shape) {
    std::vector<host::ObjectId> objects(shape.objects.size());
    std::vector<host::Component*> components(shape.classes.size());
    runtime.create_objects(shape.objects, shape.classes, shape.listeners, objects, components);
}

// The same, by the calls that a screen source makes one at a time.
void build_one_by_one(Runtime& runtime, const Shape& shape) {
    std::vector<host::ObjectId> objects;
    std::vector<host::ComponentId> components;
    std::size_t next = 0;
    std::size_t next_listener = 0;
    for (const ObjectPlan& row : shape.objects) {
        const host::ObjectId object =
            runtime.create_object(row.name, row.parent == ObjectPlan::top_level ? host::ObjectId{} : objects[row.parent]);
        objects.push_back(object);
        for (std::uint32_t i = 0; i < row.components; ++i, ++next) {
            components.push_back(runtime.add_component(object, *shape.classes[next].cls, Runtime::Creation::WithScreen));
        }
        for (std::uint32_t i = 0; i < row.listeners; ++i, ++next_listener) {
            const ListenerPlan& bound = shape.listeners[next_listener];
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
Lines run(const Shape& one, void (*build)(Runtime&, const Shape&)) {
    Journal journal;
    journal_now = &journal;
    {
        const Shape two{{ObjectPlan{"z", ObjectPlan::top_level, 1, 0}}, {made(ticker)}, {}};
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
         {{ObjectPlan{"a", top, 1, 1}, ObjectPlan{"a1", 0, 1, 0}, ObjectPlan{"a11", 1, 1, 0}, ObjectPlan{"b", top, 1, 1}},
          {made(holder), made(ticker), made(ticker), made(holder)},
          {long_click(0, 0), tap(3)}},
         {"2 step a:Holder", "2 step a1:Ticker", "3 hit a:Holder", "5 hit b:Holder"}},
        {"a child made after a later sibling of its parent: the steps keep the order of the walk",
         {{ObjectPlan{"a", top, 1, 0}, ObjectPlan{"b", top, 1, 0}, ObjectPlan{"a1", 0, 1, 0}},
          {made(holder), made(ticker), made(ticker)},
          {}},
         {"1 step a1:Ticker", "1 step b:Ticker"}},
        {"a kept object and one that destroys itself at creation",
         {{ObjectPlan{"k", top, 1, 0}, ObjectPlan{"a", top, 1, 0}, ObjectPlan{"c", top, 1, 0}, ObjectPlan{"t", top, 1, 0}},
          {made(keeper), made(holder), made(culler), made(ticker)},
          {}},
         {"0 create c:Culler", "0 destroy c:Culler", "2 step a:Holder"}},
        {"two components on an object, a listener calling the second",
         {{ObjectPlan{"a", top, 2, 2}}, {made(holder), made(ticker)}, {long_click(0, 1), long_click(0, 0)}},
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
        std::string names = "keptchildgone";
        const auto view = [&](std::size_t at, std::size_t size) { return std::string_view(names).substr(at, size); };
        const Shape one{{ObjectPlan{view(0, 4), ObjectPlan::top_level, 1, 0}, ObjectPlan{view(4, 5), 0, 1, 0},
                         ObjectPlan{view(9, 4), ObjectPlan::top_level, 1, 0}},
                        {made(keeper), made(holder), made(holder)},
                        {}};
        FixtureScreens screens;
        screens.add("one", [&](Runtime& rt) { build_from_plan(rt, one); });
        screens.add("two", [](Runtime& /*rt*/) {});
        Runtime runtime(&screens);
        ASSERT_TRUE(runtime.start("one"));
        runtime.request_screen("two");
        runtime.run_frame(0.1F);
        names.assign(names.size(), 'x');
        names = std::string(64, 'y'); // and its room given back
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
    const Shape shape{{ObjectPlan{"a", ObjectPlan::top_level, 1, 0}}, {made(intruder)}, {}};
    screens.add("one", [&](Runtime& rt) { build_from_plan(rt, shape); });
    Runtime runtime(&screens);
    EXPECT_DEATH(runtime.start("one"), "while it made the objects of a screen");
}

TEST(ScreenPlan, AFactoryThatThrowsLeavesWhatWasMadeWhole) {
    Journal journal;
    journal_now = &journal;
    FixtureScreens screens;
    const Shape shape{{ObjectPlan{"a", ObjectPlan::top_level, 1, 0}, ObjectPlan{"b", 0, 1, 0},
                       ObjectPlan{"c", ObjectPlan::top_level, 1, 0}},
                      {made(holder), made(holder), made(thrower)},
                      {}};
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
    }
    journal_now = nullptr;
}

TEST(ScreenPlanDeathTest, APlanThatDoesNotAddUpIsRefused) {
    FixtureScreens screens;
    const Shape too_few{{ObjectPlan{"a", ObjectPlan::top_level, 2, 0}}, {made(holder)}, {}};
    screens.add("one", [&](Runtime& rt) {
        Journal journal;
        journal_now = &journal;
        build_from_plan(rt, too_few);
    });
    Runtime runtime(&screens);
    EXPECT_DEATH(runtime.start("one"), "more components than classes");
    std::vector<host::ObjectId> objects(1);
    std::vector<host::Component*> components(1);
    EXPECT_DEATH(runtime.create_objects(too_few.objects, too_few.classes, too_few.listeners, objects, components),
                 "only the screen source");
}

} // namespace
} // namespace screens_test
