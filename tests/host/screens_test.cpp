// The screen host: when a request takes effect, which of several wins, and the order of a replacement.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/runtime.hpp"
#include "tests/host/probe.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::EventKind;
using host::ObjectId;
using host::Runtime;
using Lines = std::vector<std::string>;

// Moves a Runtime from one screen to another and compares two accounts of it: the journal, which
// the probes write, and the runtime's own record of events. Every test begins on screen one with
// an empty journal, requests a screen between frames or from a probe's step, and runs the frames
// by hand. A journal line is frame number, operation and label, so "1 destroy one" is the end of
// one's probe in frame 1. Build functions added inside a test capture its locals by reference, so
// the frames that run them must come before the test returns.
class ScreenHost : public ::testing::Test {
protected:
    // Each screen carries one probe labelled with the screen's name, on an object of that name.
    void add_probe_screen(const std::string& name) {
        // The build function runs at every opening of the screen, long after this call has
        // returned, so name is captured by value; the journal is reached through this.
        screens.add(name,
                    [this, name](Runtime& rt) { add_probe(rt, rt.create_object(name), journal, name); });
    }
    void SetUp() override {
        for (const char* name : {"one", "two", "three"})
            add_probe_screen(name);
        ASSERT_TRUE(runtime.start("one"));
        // Drops what the start wrote in frame 0, so the expected lists begin with frame 1.
        journal.clear();
    }
    // Finds the probe through the object that bears the screen's name. That screen must be open,
    // because the result of get is dereferenced unchecked.
    Probe& probe_of(std::string_view screen) {
        return *runtime.get(component_on<Probe>(runtime, find_object(runtime, screen)));
    }

    // The order of these members matters: they are destroyed in reverse, so the runtime goes
    // first, while the screens it points to and the journal its probes write to still exist.
    Journal journal;
    FixtureScreens screens;
    Runtime runtime{&screens};
};

TEST_F(ScreenHost, RequestNeverTakesEffectInsideTheCallThatMadeIt) {
    std::string screen_after_request;
    bool requester_alive_after_request = false;
    // Runs inside run_frame, and copies its answers into locals because the probe is destroyed by
    // the time run_frame returns.
    probe_of("one").on_step = [&](Probe& self) {
        self.host().request_screen("two");
        screen_after_request = std::string(self.host().current_screen());
        requester_alive_after_request = self.alive() && self.host().is_live(self.id());
    };
    runtime.run_frame(0.1F);
    EXPECT_EQ(screen_after_request, "one");
    EXPECT_TRUE(requester_alive_after_request);
    EXPECT_EQ(runtime.current_screen(), "two");
}

TEST_F(ScreenHost, RequestBetweenFramesWaitsForTheEndOfTheNextFrame) {
    runtime.request_screen("two");
    EXPECT_EQ(runtime.current_screen(), "one");
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.current_screen(), "two");
    // The old probe still gets its step in frame 1, and both halves of the replacement follow it
    // in the same frame.
    EXPECT_EQ(journal.lines, (Lines{"1 step one", "1 destroy one", "1 create two"}));
}

TEST_F(ScreenHost, OldComponentsAreDestroyedBeforeTheNewScreensCreationOperations) {
    // y sits on the child and is added between x and z on the parent, so the check covers nested
    // objects as well as several components on one object.
    screens.add("many", [this](Runtime& rt) {
        const ObjectId panel = rt.create_object("panel");
        add_probe(rt, panel, journal, "x");
        add_probe(rt, rt.create_object("child", panel), journal, "y");
        add_probe(rt, panel, journal, "z");
    });
    runtime.request_screen("many");
    runtime.run_frame(0.1F);
    journal.clear();
    runtime.request_screen("one");
    runtime.run_frame(0.1F);
    // Every destructor of the old screen, then the creation-time operations of the new one.
    const auto first_create = std::find(journal.lines.begin(), journal.lines.end(), "2 create one");
    // Without this check a missing creation would leave first_create at the end of the journal,
    // and each destruction found would count as earlier.
    ASSERT_NE(first_create, journal.lines.end());
    // The order of the three destructions among themselves is left open; each must merely stand
    // before the creation.
    for (const char* label : {"x", "y", "z"}) {
        const auto destroyed =
            std::find(journal.lines.begin(), journal.lines.end(), std::string("2 destroy ") + label);
        ASSERT_NE(destroyed, journal.lines.end()) << label;
        EXPECT_LT(destroyed, first_create) << label;
    }
}

TEST_F(ScreenHost, CreationOperationsRunInContentOrderAfterTheWholeScreenIsBuilt) {
    std::size_t lines_during_build = 0;
    screens.add("ordered", [&](Runtime& rt) {
        add_probe(rt, rt.create_object("a"), journal, "a");
        add_probe(rt, rt.create_object("b"), journal, "b");
        // Two probes have been added by now, yet the journal should hold just "1 step one" and "1
        // destroy one". If adding ran their creation at once, the size would be 4.
        lines_during_build = journal.lines.size();
        add_probe(rt, rt.create_object("c"), journal, "c");
    });
    std::size_t objects_seen_by_first_create = 0;
    // Writes to a local of the test through a reference, so the count can be read without looking
    // the component up.
    struct Looks final : host::Component {
        explicit Looks(std::size_t& seen) : seen_(seen) {}
        void on_create() override { seen_ = host().live_object_count(); }
        std::size_t& seen_;
    };
    screens.add("counting", [&](Runtime& rt) {
        // The counter sits on the first object and is marked WithScreen. A count of 3 shows that
        // its on_create waited, since second and third are created after this line.
        rt.add_component(rt.create_object("first"), std::make_unique<Looks>(objects_seen_by_first_create),
                         Runtime::Creation::WithScreen);
        rt.create_object("second");
        rt.create_object("third");
    });
    runtime.request_screen("ordered");
    runtime.run_frame(0.1F);
    EXPECT_EQ(lines_during_build, 2U) << "no creation-time operation runs while the screen is being built";
    EXPECT_EQ(journal.lines,
              (Lines{"1 step one", "1 destroy one", "1 create a", "1 create b", "1 create c"}));
    runtime.request_screen("counting");
    runtime.run_frame(0.1F);
    EXPECT_EQ(objects_seen_by_first_create, 3U);
}

// Only the screen's own components wait for the whole screen: any other adding, also one made
// while the screen is being built, runs the creation-time operation before it returns.
TEST_F(ScreenHost, ComponentAddedDuringABuildButNotAsTheScreensOwnIsCreatedBeforeTheAddingReturns) {
    std::size_t lines_after_adding = 0;
    screens.add("mixed", [&](Runtime& rt) {
        add_probe(rt, rt.create_object("own"), journal, "own");
        // Without the WithScreen argument on_create runs inside add_component. The third line is
        // therefore "1 create other", and own, though added earlier, comes last.
        rt.add_component(rt.create_object("other"), std::make_unique<Probe>(journal, "other"));
        lines_after_adding = journal.lines.size();
    });
    runtime.request_screen("mixed");
    runtime.run_frame(0.1F);
    EXPECT_EQ(lines_after_adding, 3U);
    EXPECT_EQ(journal.lines, (Lines{"1 step one", "1 destroy one", "1 create other", "1 create own"}));
}

TEST_F(ScreenHost, NewScreensComponentsTakeTheirFirstStepInTheNextFrame) {
    runtime.request_screen("two");
    runtime.run_frame(0.1F);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "1 step two"), 0);
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines.back(), "2 step two");
}

TEST_F(ScreenHost, KeyReleaseDoesNotReachTheNewScreensCreationOperations) {
    struct Looks final : host::Component {
        explicit Looks(bool& seen) : seen_(seen) {}
        void on_create() override { seen_ = host().key_released("escape"); }
        bool& seen_;
    };
    // Starts as true, so the expectation also fails if on_create does not run at all.
    bool seen_at_create = true;
    screens.add("looking", [&](Runtime& rt) {
        // Added without WithScreen, so on_create runs while the screen is still being built, in
        // the same frame that handles the key release.
        rt.add_component(rt.create_object("looks"), std::make_unique<Looks>(seen_at_create));
    });
    runtime.release_key("escape");
    runtime.request_screen("looking");
    runtime.run_frame(0.1F);
    ASSERT_EQ(runtime.current_screen(), "looking");
    EXPECT_FALSE(seen_at_create);
}

TEST_F(ScreenHost, FirstOfTwoRequestsInOneFrameIsCarriedOutAndBothAreRecorded) {
    // Both requests come from one step, so the order of the calls decides. The lambda goes away
    // with one's probe, so frame 2 makes no fresh request that could blur the last checks.
    probe_of("one").on_step = [](Probe& self) {
        self.host().request_screen("two");
        self.host().request_screen("three");
    };
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.current_screen(), "two");
    EXPECT_EQ(texts_of(runtime, EventKind::Open), (Lines{"two", "three"}));
    EXPECT_EQ(screens.builds("three"), 0);

    // The second request does not linger into the next frame.
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.current_screen(), "two");
    EXPECT_EQ(screens.builds("two"), 1);
}

TEST_F(ScreenHost, QuitBeatsAScreenRequestOfTheSameFrame) {
    // Tries both orders of the calls, to show that the quit wins by its kind and not by coming
    // first.
    for (const bool quit_first : {false, true}) {
        SCOPED_TRACE(quit_first ? "quit first" : "request first");
        Runtime rt(&screens);
        ASSERT_TRUE(rt.start("one"));
        // probe_of serves the fixture's runtime, so the lookup is spelled out here for rt.
        Probe& probe = *rt.get(component_on<Probe>(rt, find_object(rt, "one")));
        probe.on_step = [quit_first](Probe& self) {
            if (quit_first) self.host().request_quit();
            self.host().request_screen("two");
            if (!quit_first) self.host().request_quit();
        };
        // The build counts live in the shared screens and run on over both rounds, so the check
        // compares with the value before the frame.
        const int builds_before = screens.builds("two");
        rt.run_frame(0.1F);
        EXPECT_TRUE(rt.quit_requested());
        EXPECT_EQ(rt.current_screen(), "one");
        EXPECT_EQ(screens.builds("two"), builds_before) << "no screen is built for an app that is leaving";
        EXPECT_EQ(count_of(rt, EventKind::Open), 1U);
        EXPECT_EQ(count_of(rt, EventKind::Screen), 1U) << "only the first screen";
    }
}

TEST_F(ScreenHost, ScreenTheContentLacksIsReportedAndTheScreenStays) {
    runtime.request_screen("nowhere");
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.current_screen(), "one");
    EXPECT_EQ(texts_of(runtime, EventKind::MissingScreen), (Lines{"nowhere"}));
    EXPECT_EQ(journal.lines, (Lines{"1 step one"})) << "nothing was destroyed";
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines.back(), "2 step one");

    // At a start there is no open screen to fall back on, so start answers false besides recording
    // the missing name.
    Runtime fresh(&screens);
    EXPECT_FALSE(fresh.start("nowhere"));
    EXPECT_EQ(texts_of(fresh, EventKind::MissingScreen), (Lines{"nowhere"}));
}

TEST_F(ScreenHost, RequestForTheOpenScreenMakesItAnew) {
    // Refers to this one component, so is_live can tell the old probe from its successor, although
    // both carry the same label on an object of the same name.
    const auto before = component_on<Probe>(runtime, find_object(runtime, "one"));
    runtime.request_screen("one");
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step one", "1 destroy one", "1 create one"}));
    EXPECT_FALSE(runtime.is_live(before));
    EXPECT_TRUE(runtime.is_live(component_on<Probe>(runtime, find_object(runtime, "one"))));
    EXPECT_EQ(screens.builds("one"), 2);
}

TEST_F(ScreenHost, RecordTellsTheScreenThatWasBuilt) {
    runtime.request_screen("two"); // between frames 0 and 1
    runtime.run_frame(0.1F);
    // An event bears the number of the last frame begun: the request made before run_frame still
    // counts as 0, the replacement at the end of that frame as 1.
    EXPECT_EQ(trace(runtime), (Lines{"0 screen one", "0 open two", "1 screen two"}));
}

} // namespace
} // namespace screens_test
