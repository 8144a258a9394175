// Singleton<T>: registration at creation, removal of later instances, keeping, and Instance.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "host/runtime.hpp"
#include "navigation/loaders.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::ObjectId;
using host::Ref;
using host::Runtime;
using navigation::Loader_love_nato;
using navigation::Loader_ltr_02;

/// Puts a T with the given dontDestroy on a new object `name`, with a Counter beside it on the
/// same object and one more on a child object, so that "the whole object" can be seen to go.
template <class T>
Ref<T> add_instance(Runtime& runtime, const std::string& name, bool dont_destroy, ObjectId parent = {}) {
    // With no parent given, the null default id puts the object at the top level.
    const ObjectId object = runtime.create_object(name, parent);
    auto component = std::make_unique<T>();
    // Set before the component is handed to the runtime, because the rule applied at creation
    // reads it to decide whether the object is kept.
    component->dontDestroy = dont_destroy;
    const Ref<T> ref{runtime.add_component(object, std::move(component), Runtime::Creation::WithScreen)};
    runtime.add_component<Counter>(object, Runtime::Creation::WithScreen);
    runtime.add_component<Counter>(runtime.create_object(name + ".child", object), Runtime::Creation::WithScreen);
    // The component may turn out to be a later instance and be destroyed with its object, so
    // callers must check this Ref with is_live before they rely on it.
    return ref;
}

// Names are the tests' main handle here: objects are found by name, and has() being false means
// that no live object has that name. The runtime is a member, so each test starts with a new one.
class SingleInstance : public ::testing::Test {
protected:
    // One frame is enough to carry out the request. The fatal assertion leaves just this helper,
    // not the test that called it.
    void open(std::string_view screen) {
        runtime.request_screen(screen);
        runtime.run_frame(0.1F);
        ASSERT_EQ(runtime.current_screen(), screen);
    }
    ObjectId object(std::string_view name) const { return find_object(runtime, name); }
    bool has(std::string_view name) const { return !object(name).is_null(); }
    template <class T> Ref<T> on(std::string_view name) const {
        return component_on<T>(runtime, object(name));
    }

    // Must stay above runtime, which keeps a pointer to it and is destroyed first.
    FixtureScreens screens;
    Runtime runtime{&screens};
};

// Four objects remain: panel, first, first.child and after. Four components remain too: the first
// loader, its two counters and the one on after. The second loader's object takes its counter and
// its child along, but not the panel it shares with the first.
TEST_F(SingleInstance, SecondInstanceOnOneScreenDestroysItsWholeObject) {
    screens.add("ltr_02", [](Runtime& rt) {
        const ObjectId panel = rt.create_object("panel");
        add_instance<Loader_ltr_02>(rt, "first", false, panel);
        add_instance<Loader_ltr_02>(rt, "second", false, panel);
        rt.add_component<Counter>(rt.create_object("after"));
    });
    ASSERT_TRUE(runtime.start("ltr_02"));
    EXPECT_TRUE(has("first") && has("first.child") && has("panel") && has("after"));
    EXPECT_FALSE(has("second"));
    EXPECT_FALSE(has("second.child")) << "the objects below the carrying object go with it";
    EXPECT_EQ(runtime.object(object("panel"))->children().size(), 1U);
    EXPECT_EQ(runtime.live_object_count(), 4U);
    EXPECT_EQ(runtime.live_component_count(), 4U) << "first's loader and counters, and after's counter";
    EXPECT_EQ(&Loader_ltr_02::Instance(), runtime.get(on<Loader_ltr_02>("first")))
        << "m_instance keeps the first";
}

// Both screens carry the same class under different object names, so they compete for one slot. A
// slot that still pointed to the instance of the closed screen would make the new one remove
// itself.
TEST_F(SingleInstance, WithoutDontDestroyTheInstanceGoesWithItsScreenAndTheNextOneRegisters) {
    screens.add("love_nato", [](Runtime& rt) { add_instance<Loader_love_nato>(rt, "love_nato", false); });
    screens.add("love", [](Runtime& rt) { add_instance<Loader_love_nato>(rt, "love", false); });
    screens.add_empty("info");
    ASSERT_TRUE(runtime.start("love_nato"));
    // Assigned again after each screen that has an instance, so every pass checks that the latest
    // one is gone.
    auto registered = on<Loader_love_nato>("love_nato");
    ASSERT_TRUE(runtime.is_live(registered));

    // Through a screen without one, to another screen that carries one, back to the first, and
    // the same screen opened again: each time the new instance registers and nothing is removed.
    for (const char* screen : {"info", "love", "love_nato", "love_nato"}) {
        SCOPED_TRACE(screen);
        open(screen);
        EXPECT_FALSE(runtime.is_live(registered)) << "gone with its screen";
        if (std::string_view(screen) == "info") {
            // The empty screen has no objects of its own, so 0 means that the loader, its counters
            // and its child all went.
            EXPECT_EQ(runtime.live_object_count(), 0U);
            continue;
        }
        // The object is named like its screen, so this finds the instance just built and not the
        // earlier one.
        registered = on<Loader_love_nato>(screen);
        ASSERT_TRUE(runtime.is_live(registered)) << "the slot counted as empty again";
        EXPECT_TRUE(has(std::string(screen) + ".child"));
        EXPECT_FALSE(runtime.object(object(screen))->kept());
        // Instance must return the registered loader. Had the slot been left empty, this could
        // also have created another object.
        EXPECT_EQ(&Loader_love_nato::Instance(), runtime.get(registered));
    }
}

// The kept instance stays registered while four screens are opened, and each of them builds at
// least one more instance of the same class. Those must go however their own flag is set.
TEST_F(SingleInstance, WithDontDestroyTheFirstIsKeptAndEveryLaterOneDestroysItsOwnObject) {
    // The registered instance sits below a panel; keeping it detaches it first.
    screens.add("ltr_01", [](Runtime& rt) {
        add_instance<Loader_ltr_02>(rt, "kept", true, rt.create_object("panel"));
    });
    screens.add("ltr_02", [](Runtime& rt) {
        add_instance<Loader_ltr_02>(rt, "later.on", true); // its own dontDestroy is not read
        add_instance<Loader_ltr_02>(rt, "later.off", false);
        rt.add_component<Counter>(rt.create_object("bystander"));
    });
    ASSERT_TRUE(runtime.start("ltr_01"));
    // Remembered by id, because "ltr_01" builds another object of the same name when it is opened
    // again; the id tells the original from its copy.
    const ObjectId kept = object("kept");
    const auto instance = on<Loader_ltr_02>("kept");
    ASSERT_TRUE(runtime.object(kept)->kept());
    // Keeping an object moves it to the top level, so closing the screen, which destroys the
    // panel, doesn't take it along.
    EXPECT_TRUE(runtime.object(kept)->parent().is_null());
    EXPECT_TRUE(runtime.object(object("panel"))->children().empty());
    EXPECT_EQ(runtime.top_level_objects().front(), kept);

    // Covers a screen with two later instances, the return to the first screen, the same screen
    // twice in a row, and the change back.
    for (const char* screen : {"ltr_02", "ltr_01", "ltr_01", "ltr_02"}) {
        SCOPED_TRACE(screen);
        open(screen);
        EXPECT_TRUE(runtime.is_live(instance));
        EXPECT_TRUE(runtime.is_live(kept));
        EXPECT_TRUE(has("kept.child"));
        EXPECT_FALSE(has("later.on") || has("later.on.child") || has("later.off") || has("later.off.child"));
        // The same screen opened again: its instance goes, its panel stays.
        EXPECT_TRUE(has(std::string_view(screen) == "ltr_01" ? "panel" : "bystander"));
        EXPECT_EQ(&Loader_ltr_02::Instance(), runtime.get(instance));
    }
}

// Each class has its own slot. The kept Loader_ltr_02 stays through the change of screen, while
// the first Loader_love_nato goes with its screen and the second registers in its place.
TEST_F(SingleInstance, SpecialisationsDoNotInteract) {
    screens.add("ltr_02", [](Runtime& rt) {
        add_instance<Loader_ltr_02>(rt, "ltr_02", true);
        add_instance<Loader_love_nato>(rt, "love_nato", false);
    });
    screens.add("love_nato", [](Runtime& rt) { add_instance<Loader_love_nato>(rt, "love_nato", false); });
    ASSERT_TRUE(runtime.start("ltr_02"));
    EXPECT_TRUE(has("ltr_02") && has("love_nato"));
    open("love_nato");
    EXPECT_TRUE(has("ltr_02")) << "kept";
    EXPECT_TRUE(runtime.is_live(on<Loader_love_nato>("love_nato")))
        << "a registered Loader_ltr_02 does not remove it";
    EXPECT_TRUE(has("love_nato.child"));
}

// The start screen is empty, so the one object counted afterwards is the one Instance made. It is
// named after the class, sits at the top level and carries nothing but the loader.
TEST_F(SingleInstance, InstanceWithNoLiveInstanceCreatesOneNamedObject) {
    screens.add_empty("info");
    screens.add_empty("credits");
    ASSERT_TRUE(runtime.start("info"));
    Loader_ltr_02& created = Loader_ltr_02::Instance();
    ASSERT_EQ(runtime.live_object_count(), 1U);
    const host::Object& carrier = *runtime.object(created.object());
    EXPECT_EQ(carrier.name(), "Loader_ltr_02");
    EXPECT_EQ(carrier.component_count(), 1U);
    EXPECT_TRUE(carrier.parent().is_null());
    EXPECT_FALSE(carrier.kept());
    EXPECT_FALSE(created.dontDestroy);

    // The second call must find the loader that the first one registered; the object count shows
    // that no other was made on the way.
    EXPECT_EQ(&Loader_ltr_02::Instance(), &created);
    EXPECT_EQ(runtime.live_object_count(), 1U);

    // Its dontDestroy is off, so it belongs to the screen that was open.
    const auto ref = Runtime::ref(created);
    // From here on, created refers to a destroyed component and must not be used. The Ref taken
    // before is what the later lines compare with.
    open("credits");
    EXPECT_FALSE(runtime.is_live(ref));
    Loader_ltr_02& again = Loader_ltr_02::Instance();
    // Compares Refs and not addresses, since a new component could be placed where the old one
    // was.
    EXPECT_NE(Runtime::ref(again), ref);
    EXPECT_EQ(runtime.live_object_count(), 1U);
    EXPECT_EQ(runtime.object(again.object())->name(), "Loader_ltr_02");
}

// Here the object is destroyed directly while its screen stays open, so the slot has to notice a
// dead instance without any change of screen.
TEST_F(SingleInstance, InstanceAfterTheRegisteredOneWasDestroyedCreatesAnew) {
    screens.add("ltr_02", [](Runtime& rt) { add_instance<Loader_ltr_02>(rt, "first", false); });
    ASSERT_TRUE(runtime.start("ltr_02"));
    const auto first = on<Loader_ltr_02>("first");
    runtime.destroy_object(object("first"));
    ASSERT_FALSE(runtime.is_live(first));
    Loader_ltr_02& created = Loader_ltr_02::Instance();
    EXPECT_EQ(runtime.object(created.object())->name(), "Loader_ltr_02");
    // The child of "first" went with its parent, so the new object is the one that remains.
    EXPECT_EQ(runtime.live_object_count(), 1U);
}

// The order within the builder matters: Instance finds nothing and makes a loader, which registers
// before the screen's own one is added. The reference that Instance gave out therefore stays good,
// and the later one goes.
TEST_F(SingleInstance, InstanceReadWhileAScreenIsBuiltStaysAndTheScreensOwnInstanceGoes) {
    // Captured by reference and set inside the builder, which runs during start, so it can be read
    // once start has returned.
    Ref<Loader_ltr_02> read{};
    screens.add("ltr_02", [&](Runtime& rt) {
        read = Runtime::ref(Loader_ltr_02::Instance());
        add_instance<Loader_ltr_02>(rt, "first", false);
    });
    ASSERT_TRUE(runtime.start("ltr_02"));
    ASSERT_TRUE(runtime.is_live(read)) << "the instance that Instance returned is not destroyed after it";
    EXPECT_EQ(&Loader_ltr_02::Instance(), runtime.get(read));
    EXPECT_EQ(runtime.object(runtime.get(read)->object())->name(), "Loader_ltr_02");
    EXPECT_FALSE(has("first")) << "registered first, by Instance, so the screen's own one goes";
}

/// A single-instance class that can be told to skip the creation-time rule, so that a live
/// instance the slot does not know about can stand where the host's search finds it first.
class Unregistered final : public navigation::Singleton<Unregistered> {
public:
    // Static, so that it also applies to an instance made inside Instance, which the test cannot
    // reach before on_create runs. It outlives the test; leaving it false would stop later
    // instances from registering.
    static inline bool follow_rule = true;
    void on_create() override {
        // Registration happens in the base's on_create. Skipping the call leaves a live component
        // that the slot knows nothing of.
        if (follow_rule) Singleton::on_create();
    }
};

// Sets up two live instances for which the slot and a search give different answers, so the result
// of Instance shows which of them it used.
TEST_F(SingleInstance, InstanceReadsTheRegisteredOneWithoutASearch) {
    // Set here as well, so the test doesn't depend on what ran before it.
    Unregistered::follow_rule = true;
    Unregistered& registered = Unregistered::Instance();
    ASSERT_EQ(runtime.object(registered.object())->name(), "Unregistered");

    // A second live instance on a kept object: the first one a search would find.
    Unregistered::follow_rule = false;
    // The rule is off just while the decoy is added. With it on, the decoy would count as a later
    // instance and be destroyed with its object.
    const ObjectId decoy_object = runtime.create_object("decoy");
    const Ref<Unregistered> decoy = runtime.add_component<Unregistered>(decoy_object);
    runtime.keep_across_screens(decoy_object);
    Unregistered::follow_rule = true;
    // Proves the setup: a search does find the decoy first. Without this, the next check would
    // pass even if Instance searched each time.
    ASSERT_EQ(runtime.find_instance<Unregistered>(), decoy);

    EXPECT_EQ(&Unregistered::Instance(), &registered) << "a registered live instance is returned as it is";

    // Once the registered one is gone, a search finds the decoy, and nothing is created.
    runtime.destroy_object(registered.object());
    // Counted after the registered object is gone and before Instance is called, so an equal count
    // afterwards means that nothing was created. The reference registered is no longer valid here.
    const std::size_t objects = runtime.live_object_count();
    EXPECT_EQ(&Unregistered::Instance(), runtime.get(decoy));
    EXPECT_EQ(runtime.live_object_count(), objects);
}

// Both loaders ask to be kept, which is the hardest case: they survive changes of screen, so
// nothing but the end of their runtime clears them.
TEST(SingleInstanceAcrossRuntimes, SecondRuntimeStartsClean) {
    FixtureScreens screens;
    screens.add("ltr_02", [](Runtime& rt) {
        add_instance<Loader_ltr_02>(rt, "ltr_02", true);
        add_instance<Loader_love_nato>(rt, "love_nato", true);
    });
    // Declared outside the block, so it outlives the first runtime and can be tried on the later
    // ones.
    Ref<Loader_ltr_02> old;
    {
        Runtime first(&screens);
        ASSERT_TRUE(first.start("ltr_02"));
        old = component_on<Loader_ltr_02>(first, find_object(first, "ltr_02"));
        ASSERT_TRUE(first.object(find_object(first, "ltr_02"))->kept());
    }
    // Each pass builds a runtime and destroys it at the end, so the second and third passes follow
    // a runtime that was itself not the first.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Runtime next(&screens);
        ASSERT_TRUE(next.start("ltr_02"));
        const auto now = component_on<Loader_ltr_02>(next, find_object(next, "ltr_02"));
        ASSERT_TRUE(next.is_live(now)) << "the slot of a runtime that is gone counts as empty";
        EXPECT_TRUE(next.object(find_object(next, "ltr_02"))->kept());
        EXPECT_TRUE(next.is_live(component_on<Loader_love_nato>(next, find_object(next, "love_nato"))));
        // A Ref from the first runtime must not match a component here, even though this runtime
        // builds the same screen in the same order.
        EXPECT_FALSE(next.is_live(old));
        EXPECT_EQ(&Loader_ltr_02::Instance(), next.get(now));
        // Two loader objects with one child each. A loader wrongly taken for a later instance
        // would have gone with its child and left 2.
        EXPECT_EQ(next.live_object_count(), 4U);
    }
}

using SingleInstanceDeathTest = ::testing::Test;

// Based on the plain gtest fixture and not on SingleInstance, whose runtime member would be live
// and defeat the test.
TEST_F(SingleInstanceDeathTest, InstanceWithoutALiveRuntimeIsRefused) {
    // The precondition, checked first: with a runtime left over from elsewhere, Instance would
    // create a loader instead of stopping.
    ASSERT_EQ(Runtime::current(), nullptr);
    EXPECT_DEATH((void)Loader_ltr_02::Instance(), "needs a live runtime");
}

} // namespace
} // namespace screens_test
