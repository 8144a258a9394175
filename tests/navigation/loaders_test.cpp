// Tap loaders and hold loaders: what one call, one press or one frame makes them ask for.
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "host/class_name.hpp"
#include "host/runtime.hpp"
#include "navigation/classes.hpp"
#include "navigation/loaders.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::EventKind;
using host::ObjectId;
using host::Ref;
using host::Runtime;
using Lines = std::vector<std::string>;

/// A generated loader class; its suffix is its screen.
template <class T> using Navigation = Generated<T, &navigation::class_table>;

// [SECTION] Tap loaders

template <class T> class TapLoader : public ::testing::Test {
protected:
    using Loader = T;
    using C = Navigation<T>;

    // Every screen carries the loader on a control whose activation calls Load_<screen>.
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so a class without its operation is
        // reported once and not by a chain of later failures.
        ASSERT_TRUE(C::has_operation());
        // The initializer of start picks a name other than the suffix, so these are two different
        // screens and neither replaces the other. The tests rely on finding a "control" with the
        // loader on both.
        for (const std::string& name : {start, C::suffix()}) {
            screens.add(name, [](Runtime& rt) {
                const ObjectId control = rt.create_object("control");
                const Ref<Loader> loader = rt.add_component<Loader>(control);
                rt.object(control)->on_activate().add(C::load_listener(loader));
            });
        }
    }
    // Looked up again at each call, because opening a screen replaces the component. Don't keep
    // the returned reference across a frame that changes the screen; hold a Ref instead.
    Loader& loader() { return *runtime.get(component_on<Loader>(runtime, find_object(runtime, "control"))); }

    // A start screen other than the loader's own.
    const std::string start = C::suffix() == "info" ? "credits" : "info";
    // Declared before runtime, whose initializer takes its address. Members are destroyed in
    // reverse order, so the runtime also goes first, while the screens it points to still exist.
    FixtureScreens screens;
    Runtime runtime{&screens};
};

using TapCases =
    ::testing::Types<navigation::Loader_credits, navigation::Loader_info, navigation::Loader_ltr_00,
                     navigation::Loader_lts, navigation::Loader_love_nato, navigation::Loader_main_menu,
                     navigation::Loader_lts_btb_time_timesection, navigation::Loader_lts_voc_act_y>;
// gtest builds each test body below once per listed type. The fixture is a dependent base there,
// which is why its members need this-> and its types and static members need TestFixture::.
TYPED_TEST_SUITE(TapLoader, TapCases);

// Two calls are made before any frame runs, so the record can show both requests while the start
// screen is still open. The single frame afterwards has to serve both of them.
TYPED_TEST(TapLoader, EachCallIsOneRequestForItsOwnScreen) {
    ASSERT_TRUE(this->runtime.start(this->start));
    TestFixture::C::load(this->loader());
    EXPECT_EQ(texts_of(this->runtime, EventKind::Open), Lines{TestFixture::C::suffix()});
    TestFixture::C::load(this->loader());
    EXPECT_EQ(texts_of(this->runtime, EventKind::Open),
              (Lines{TestFixture::C::suffix(), TestFixture::C::suffix()}))
        << "a repeat is not suppressed";
    EXPECT_EQ(this->runtime.current_screen(), this->start) << "nothing happens before the frame";
    this->runtime.run_frame(0.1F);
    EXPECT_EQ(this->runtime.current_screen(), TestFixture::C::suffix());
    // The start screen was a different one, so this count began at 0: two requests waiting for the
    // same frame lead to one build, not two.
    EXPECT_EQ(this->screens.builds(TestFixture::C::suffix()), 1);
}

// The request goes through the control's activation listener here, not a direct call. Starting on
// the loader's own screen builds it once, so a count of 2 at the end means that the open screen
// was really replaced.
TYPED_TEST(TapLoader, ActivationOpensTheScreenAlsoWhenItIsTheOneOpen) {
    ASSERT_TRUE(this->runtime.start(TestFixture::C::suffix()));
    // A Ref can still be asked about after its component is destroyed; a plain reference to the
    // loader would dangle once the frame has replaced the screen.
    const auto before = Runtime::ref(this->loader());
    this->runtime.activate(find_object(this->runtime, "control"));
    this->runtime.run_frame(0.1F);
    EXPECT_EQ(texts_of(this->runtime, EventKind::Open), Lines{TestFixture::C::suffix()});
    EXPECT_EQ(this->screens.builds(TestFixture::C::suffix()), 2) << "made anew";
    EXPECT_FALSE(this->runtime.is_live(before));
    EXPECT_EQ(this->runtime.current_screen(), TestFixture::C::suffix());
}

// [SECTION] Hold loaders

template <class T> class HoldLoader : public ::testing::Test {
protected:
    using Loader = T;
    using C = Navigation<T>;

    // "main_menu" and "credits": the loader's onLongClick calls a Counter, so firing opens
    // nothing; on "main_menu" a tap loader leaves for "credits".
    // "info": the loader with an empty list.
    // The loader's own screen: the loader bound to its own Load_<screen>, then to a look.
    void SetUp() override {
        ASSERT_TRUE(C::has_operation());
        // Shared by two screens so that hits() finds a "counter" on either of them. A test that
        // leaves "main_menu" for "credits" can thus go on calling frames_until_fire.
        const auto with_counter = [](Runtime& rt) {
            const ObjectId control = rt.create_object("control");
            const Ref<Loader> loader = rt.add_component<Loader>(control);
            const Ref<Counter> counter = rt.add_component<Counter>(rt.create_object("counter"));
            rt.get(loader)->onLongClick.add(listener<&Counter::hit>(counter));
        };
        // The helper is captured by value because this function is called when the screen is
        // built, and a later build comes after SetUp has returned and its locals are gone.
        screens.add("main_menu", [with_counter](Runtime& rt) {
            with_counter(rt);
            const ObjectId leave = rt.create_object("leave");
            const auto tap = rt.add_component<navigation::Loader_credits>(leave);
            rt.object(leave)->on_activate().add(listener<&navigation::Loader_credits::Load_credits>(tap));
        });
        screens.add("credits", with_counter);
        screens.add("info", [](Runtime& rt) { rt.add_component<Loader>(rt.create_object("control")); });
        screens.add(C::suffix(), [](Runtime& rt) {
            const Ref<Loader> loader = rt.add_component<Loader>(rt.create_object("control"));
            rt.get(loader)->onLongClick.add(C::load_listener(loader));
            // Added after the load listener on purpose: listeners run in the order they were
            // added, so this one sees the state just after the request was made.
            rt.get(loader)->onLongClick.add(host::Listener{loader.id, &HoldLoader::look_after_load});
        });
        ASSERT_TRUE(runtime.start("main_menu"));
    }

    ObjectId control() const { return find_object(runtime, "control"); }
    // Finds the loader of whichever screen is open now, so after a change of screen the tests read
    // the new loader and not the one they pressed.
    Loader& loader() const { return *runtime.get(component_on<Loader>(runtime, control())); }
    int hits() const {
        return runtime.get(component_on<Counter>(runtime, find_object(runtime, "counter")))->hits;
    }
    void press() { runtime.press(control()); }
    void release() { runtime.release(control()); }
    // Idle means both parts are cleared: a flag that is off with time left over would let the next
    // hold fire early.
    void expect_idle() const {
        EXPECT_FALSE(loader().held());
        EXPECT_EQ(loader().held_time(), 0.0F);
    }

    /// Runs frames until the counter is hit; the number of the frame that hit it, counted from
    /// the frame that delivered the press, or 0 when none did.
    int frames_until_fire(float frame_time, int limit) {
        // Compares with the count at entry, not with 0, so the helper can be called repeatedly in
        // one test. It returns at the first change, so a caller that wants to rule out a second
        // firing has to run more frames.
        const int before = hits();
        for (int frame = 1; frame <= limit; ++frame) {
            runtime.run_frame(frame_time);
            if (hits() != before) return frame;
        }
        return 0;
    }

    // What a listener after the loader's own Load_<screen> finds: the request is made, nothing
    // has changed yet, and the loader is still there and still held.
    struct AfterLoad {
        // Everything starts false, so a listener that was never called can't pass for one that
        // found the loader alive and held.
        bool called = false;
        bool loader_alive = false;
        bool still_held = false;
        std::string screen;
    };
    // Static because the listener is a plain function that receives just the component and has no
    // fixture to write to. It outlives a single test, so a test that reads it must clear it first.
    // Each loader type has its own copy.
    static inline AfterLoad after_load{};
    static void look_after_load(host::Component& component) {
        // The cast holds because the listener was bound with the id of this very loader, whose
        // type is Loader.
        auto& self = static_cast<Loader&>(component);
        after_load = {true, self.alive(), self.held(), std::string(self.host().current_screen())};
    }
    FixtureScreens screens;
    Runtime runtime{&screens};
};

using HoldCases =
    ::testing::Types<navigation::Loader_ltr_01, navigation::Loader_ltr_02, navigation::Loader_ltr_04_00_00,
                     navigation::Loader_ltr_25_11_01, navigation::Loader_ltr_33_00_80>;
TYPED_TEST_SUITE(HoldLoader, HoldCases);

// The step that delivers the press already counts, and reaching the threshold exactly is enough:
// 0.125 gives 0.125, 0.25, 0.375, 0.5 and fires in frame 4, while 0.5 fires in frame 1. Rounding
// decides the other rows, so summing in double or counting frames could shift them.
TYPED_TEST(HoldLoader, FiresInTheStepWhereTheSinglePrecisionSumReachesHalfASecond) {
    const struct Row {
        const char* what;
        float frame_time;
        int fires_in; ///< 0: never
    } rows[] = {
        {"1/8 s: exactly 0.5 after 4", 0.125F, 4},
        {"1/120 s: 0.49999985 after 60", 1.0F / 120.0F, 61},
        {"1/60 s: 0.50000018 after 30", 1.0F / 60.0F, 30},
        {"1/30 s: exactly 0.5 after 15", 1.0F / 30.0F, 15},
        {"0.5 s", 0.5F, 1},
        {"0.75 s", 0.75F, 1},
        {"a huge step", 1.0e30F, 1},
        {"0.1 s", 0.1F, 5},
        {"the clock stands still", 0.0F, 0},
    };
    EXPECT_EQ(this->loader().required_hold_time(), 0.5F);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        this->press();
        // The limit lies far above the slowest row that fires, 61 frames. The row with frame time
        // 0 runs through all 2000 and gets 0 back.
        EXPECT_EQ(this->frames_until_fire(row.frame_time, 2000), row.fires_in);
        if (row.fires_in == 0) {
            EXPECT_TRUE(this->loader().held()) << "still held, still counting from 0";
        }
        this->release();
        // The release takes effect with a frame, so one has to run before the loader is read. It
        // also leaves the loader idle for the next row.
        this->runtime.run_frame(row.frame_time);
        this->expect_idle();
    }
}

// Three steps of 0.125 stop at 0.375, one short of firing. If that time survived the release, the
// second press would fire in its first frame instead of its fourth.
TYPED_TEST(HoldLoader, ReleaseBeforeTheThresholdFiresNothingAndTheNextPressCountsFromZero) {
    this->press();
    EXPECT_EQ(this->frames_until_fire(0.125F, 3), 0);
    EXPECT_EQ(this->loader().held_time(), 0.375F);
    this->release();
    this->runtime.run_frame(0.125F);
    this->expect_idle();
    EXPECT_EQ(this->hits(), 0);
    this->press();
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 4);
}

// The frame time of 1.0 is twice the threshold, so a press that was still counted for even one
// step would fire.
TYPED_TEST(HoldLoader, PressAndReleaseWithNoStepBetweenFireNothing) {
    this->press();
    this->release();
    EXPECT_EQ(this->frames_until_fire(1.0F, 5), 0);
    this->expect_idle();
}

// After two steps the time is 0.25, and two more reach 0.5. Had the second press restarted the
// count, the time would read 0.125 and three more steps would be needed.
TYPED_TEST(HoldLoader, SecondPressWhileHeldChangesNothing) {
    this->press();
    this->runtime.run_frame(0.125F);
    this->press();
    this->runtime.run_frame(0.125F);
    EXPECT_EQ(this->loader().held_time(), 0.25F) << "the count was not restarted";
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 2);
}

// The button stays down after the firing in frame 4. Another 100 steps make 12.5 s, enough for 25
// more firings if the loader started again by itself.
TYPED_TEST(HoldLoader, HoldingOnAfterFiringFiresNothingMore) {
    this->press();
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 4);
    this->expect_idle();
    EXPECT_EQ(this->frames_until_fire(0.125F, 100), 0);
    this->release();
    this->runtime.run_frame(0.125F);
    this->expect_idle();
    EXPECT_EQ(this->hits(), 1);
    this->press();
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 4) << "only a new press starts a new hold";
}

// The first part resets and releases a loader that was never pressed. The second resets a running
// hold at 0.25 s; ten further steps would carry it well past the threshold if it still counted.
TYPED_TEST(HoldLoader, ResetEndsTheHoldAndReleaseOrResetWhenIdleChangeNothing) {
    this->runtime.reset(this->control());
    this->release();
    this->runtime.run_frame(0.125F);
    this->expect_idle();

    this->press();
    this->runtime.run_frame(0.125F);
    this->runtime.run_frame(0.125F);
    this->runtime.reset(this->control());
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 0);
    this->expect_idle();
}

TYPED_TEST(HoldLoader, EmptyListReachesTheThresholdInvokesNothingAndGoesIdle) {
    this->runtime.request_screen("info");
    this->runtime.run_frame(0.125F);
    ASSERT_EQ(this->runtime.current_screen(), "info");
    // Drops the request for "info" itself, so that an empty record at the end means that the hold
    // added nothing.
    this->runtime.clear_record();
    this->press();
    // Three steps reach 0.375, so the loader must still be held. The fourth reaches 0.5 and clears
    // it even though there is no listener to call.
    for (int i = 0; i < 3; ++i)
        this->runtime.run_frame(0.125F);
    EXPECT_TRUE(this->loader().held());
    this->runtime.run_frame(0.125F);
    this->expect_idle();
    EXPECT_TRUE(this->runtime.record().empty());
    EXPECT_EQ(this->runtime.current_screen(), "info");
}

// The press is never released, so a hold carried over to the new screen would show. At 0.375 s one
// more step would fire it; the ten steps run on "credits" would also fire a hold begun afresh
// there.
TYPED_TEST(HoldLoader, HoldEndsWithoutFiringWhenItsScreenCloses) {
    this->press();
    this->runtime.run_frame(0.125F);
    this->runtime.run_frame(0.125F);
    this->runtime.activate(find_object(this->runtime, "leave"));
    this->runtime.run_frame(0.125F); // the hold reaches 0.375 s; then the screen is replaced
    ASSERT_EQ(this->runtime.current_screen(), "credits");
    this->expect_idle();
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 0);
    EXPECT_EQ(texts_of(this->runtime, EventKind::Open), Lines{"credits"});
}

TYPED_TEST(HoldLoader, ListenerThatOpensAScreenFindsTheLoaderAliveAndItClearsItselfAfter) {
    this->runtime.request_screen(TestFixture::C::suffix());
    this->runtime.run_frame(0.125F);
    ASSERT_EQ(this->runtime.current_screen(), TestFixture::C::suffix());
    this->runtime.clear_record();
    // Clears what an earlier test of the same loader type may have left in the static record.
    TestFixture::after_load = {};
    const auto before = Runtime::ref(this->loader());
    this->press();
    // The fourth step fires: the loader requests its own screen, the second listener takes its
    // look, the loader clears itself, and the screen is replaced after that step.
    for (int i = 0; i < 4; ++i)
        this->runtime.run_frame(0.125F);
    EXPECT_TRUE(TestFixture::after_load.called);
    EXPECT_TRUE(TestFixture::after_load.loader_alive);
    EXPECT_TRUE(TestFixture::after_load.still_held) << "the loader clears itself after its listeners";
    EXPECT_EQ(TestFixture::after_load.screen, TestFixture::C::suffix()) << "before the screen was replaced";
    EXPECT_EQ(texts_of(this->runtime, EventKind::Open), Lines{TestFixture::C::suffix()});
    EXPECT_FALSE(this->runtime.is_live(before)) << "its screen was made anew after the step";
    this->expect_idle();
}

// One good step leaves 0.125. The five bad values, three frames each, must neither add to it nor
// clear it, so three more good steps reach 0.5. A NaN that got into the sum would stay there and
// the hold could never fire.
TYPED_TEST(HoldLoader, BadFrameTimeKeepsTheHoldAsIfTheClockStoodStill) {
    this->press();
    this->runtime.run_frame(0.125F);
    for (const float bad :
         {-1.0F, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN(), -0.25F}) {
        EXPECT_EQ(this->frames_until_fire(bad, 3), 0);
        EXPECT_TRUE(this->loader().held());
        EXPECT_EQ(this->loader().held_time(), 0.125F);
    }
    EXPECT_EQ(this->frames_until_fire(0.125F, 10), 3);
    this->expect_idle();
    // The same bad value with no hold running must not start one or leave a time behind.
    EXPECT_EQ(this->frames_until_fire(std::numeric_limits<float>::quiet_NaN(), 3), 0);
    this->expect_idle();
}

// Two of the three loaders are of one class, so a time kept per class and not per loader would
// show up as a wrong frame.
TEST(HoldLoaders, TwoHeldAtOnceKeepSeparateCounts) {
    FixtureScreens screens;
    screens.add("main_menu", [](Runtime& rt) {
        const Ref<Counter> counter = rt.add_component<Counter>(rt.create_object("counter"));
        // A generic lambda, since the loaders passed to it have different types. Capturing by
        // reference is fine here because it is used just while the screen is being built.
        const auto bind = [&](auto loader) {
            rt.get(loader)->onLongClick.add(listener<&Counter::hit>(counter));
        };
        bind(rt.add_component<navigation::Loader_ltr_01>(rt.create_object("a")));
        bind(rt.add_component<navigation::Loader_ltr_05>(rt.create_object("b")));
        bind(rt.add_component<navigation::Loader_ltr_01>(rt.create_object("c")));
    });
    Runtime runtime(&screens);
    ASSERT_TRUE(runtime.start("main_menu"));
    // This reference stays valid for the whole test because the listeners only count hits and no
    // screen is replaced.
    Counter& counter = *runtime.get(component_on<Counter>(runtime, find_object(runtime, "counter")));
    std::vector<std::uint64_t> fired;
    runtime.press(find_object(runtime, "a"));
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 2) runtime.press(find_object(runtime, "b"));
        if (frame == 3) runtime.press(find_object(runtime, "c"));
        // Counting from frame 3, c has 0.25 s after frame 4 and would fire in frame 6, within the
        // 12 frames run, if this release were lost.
        if (frame == 5) runtime.release(find_object(runtime, "c"));
        const int before = counter.hits;
        runtime.run_frame(0.125F);
        if (counter.hits != before) fired.push_back(runtime.frame());
        EXPECT_LE(counter.hits - before, 1);
    }
    // a: pressed for frame 1, fires in 4; b: pressed for 2, fires in 5; c: released before it could.
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{4, 5}));
}

} // namespace
} // namespace screens_test
