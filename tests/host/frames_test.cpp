// The frame loop: when input given between frames arrives, the key query, and bad frame times.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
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

// Drives host::Runtime one frame at a time and compares what its components noted with the
// expected order. Input calls queue work, run_frame delivers it and then runs the steps, and
// probes write lines of frame number, event and label to a Journal. The fixture sets up one
// control with a probe that also asks for the escape key at each step. The StepOrder and GatedStep
// tests build their own runtime, with components whose step depends on a flag that the host reads
// through a pointer.
class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        control = runtime.create_object("control");
        probe = add_probe(runtime, control, journal, "p");
        // Asks during the step, while the frame is running, and adds one answer per frame, so the
        // index in escape_seen is the frame number less one.
        runtime.get(probe)->on_step = [this](Probe& self) {
            escape_seen.push_back(self.host().key_released("escape"));
        };
        // Drops whatever setup wrote, so the tests can compare the whole journal.
        journal.clear();
    }
    // Declared before runtime and so destroyed after it: components that hold the journal by
    // reference never outlive it.
    Journal journal;
    Runtime runtime;
    ObjectId control;
    host::Ref<Probe> probe;
    std::vector<bool> escape_seen;
};

TEST_F(FrameLoop, InputBetweenFramesArrivesAtTheStartOfTheNextFrameBeforeTheSteps) {
    runtime.press(control);
    runtime.release(control);
    runtime.reset(control);
    EXPECT_TRUE(journal.lines.empty()) << "nothing is delivered before the frame";
    EXPECT_TRUE(runtime.has_pending_input());
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 press p", "1 release p", "1 reset p", "1 step p"}));
    EXPECT_FALSE(runtime.has_pending_input());
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines.back(), "2 step p") << "input is delivered once";
    // Four lines from the first frame and a single step from the second.
    EXPECT_EQ(journal.lines.size(), 5U);
}

TEST_F(FrameLoop, ActivationCallsTheControlsListenersBeforeTheSteps) {
    const auto counter = runtime.add_component<Counter>(control);
    runtime.object(control)->on_activate().add(listener<&Counter::hit>(counter));
    runtime.activate(control);
    // Activation is queued like other input, so the listener has not run yet.
    EXPECT_EQ(runtime.get(counter)->hits, 0);
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.get(counter)->hits, 1);
    EXPECT_EQ(runtime.get(counter)->last_frame, 1U);
}

TEST_F(FrameLoop, InputGivenDuringAStepWaitsForTheNextFrame) {
    runtime.get(probe)->on_step = [this](Probe& self) {
        // The check on the frame number keeps this to one press; without it every step would queue
        // another for the next frame.
        if (self.host().frame() == 1) self.host().press(control);
    };
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step p"}));
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step p", "2 press p", "2 step p"}));
}

TEST_F(FrameLoop, InputForAControlThatIsGoneIsDropped) {
    const ObjectId other = runtime.create_object("other");
    add_probe(runtime, other, journal, "gone");
    runtime.press(other);
    // The press is queued while the object exists and the object goes before the frame, so
    // delivery finds no target. The journal is cleared afterwards to leave out anything the
    // destruction wrote.
    runtime.destroy_object(other);
    journal.clear();
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step p"}));
}

// A component that steps only while its gate is up: its own flag, raised by a press, or the
// host's key-release flag.
class Gated final : public host::Component {
public:
    Gated(Journal& journal, std::string label, bool on_key)
        : journal_(journal), label_(std::move(label)), on_key_(on_key) {}
    void step() override { journal_.add(host().frame(), "step", label_); }
    void on_pointer_down(const host::PointerData& /*pointer*/) override { up = true; }
    void on_pointer_up(const host::PointerData& /*pointer*/) override { up = false; }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    // Returns the address of a flag, not its value, so the host can read the current state
    // whenever it needs to. The flag is either the host's own, shared by all components waiting
    // for a key, or the member up, which lives as long as the component.
    [[nodiscard]] const bool* step_gate() const noexcept override { return on_key_ ? host().key_release_gate() : &up; }
    bool up = false;

private:
    Journal& journal_;
    std::string label_;
    bool on_key_;
};

// The frame visits only the components with work, but those that act in one frame act in the
// order of the step list, whichever way their work came: a press, the key, or none needed.
TEST(StepOrder, ComponentsActingInOneFrameActInStepOrder) {
    Journal journal;
    Runtime runtime;
    std::vector<ObjectId> objects;
    // Each call appends one object, and so does the probe below, so the digit in a label is its
    // index in objects: objects[3] is held3.
    auto gated = [&](const std::string& label, bool on_key) {
        objects.push_back(runtime.create_object(label));
        runtime.add_component(objects.back(), std::make_unique<Gated>(journal, label, on_key));
    };
    gated("held0", false);
    gated("key1", true);
    objects.push_back(runtime.create_object("probe2"));
    add_probe(runtime, objects.back(), journal, "probe2");
    gated("held3", false);
    gated("key4", true);
    gated("idle5", false);
    journal.clear();

    // Pressed in the reverse of step order, 3 before 0, yet held0 must step first.
    runtime.press(objects[3]);
    runtime.press(objects[0]);
    runtime.release_key("escape");
    runtime.run_frame(0.1F);
    // No new input: the key components drop out because a key release lasts one frame, while the
    // held ones go on until they are released.
    runtime.run_frame(0.1F);
    runtime.release(objects[0]);
    runtime.run_frame(0.1F);
    // In frame 4 held0 and the key components return to work while held3 has been held throughout,
    // so new and continuing work must merge into one order. idle5 is never pressed and never
    // appears.
    runtime.press(objects[0]);
    runtime.release_key("escape");
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step held0", "1 step key1", "1 step probe2", "1 step held3", "1 step key4",
                                    "2 step held0", "2 step probe2", "2 step held3",
                                    "3 step probe2", "3 step held3",
                                    "4 step held0", "4 step key1", "4 step probe2", "4 step held3", "4 step key4"}));
}

// A gate raised during the steps (with wake) acts as if it had been read at the component's
// turn: later in the step list, in this frame; earlier, from the next frame on.
TEST(StepOrder, AGateRaisedDuringTheStepsActsAtItsTurn) {
    Journal journal;
    Runtime runtime;
    auto gated = [&](const std::string& label) {
        const ObjectId object = runtime.create_object(label);
        return host::Ref<Gated>{runtime.add_component(object, std::make_unique<Gated>(journal, label, false))};
    };
    // Creation order is step order here: before, probe, after. The two gated components thus lie
    // on either side of the one that raises their gates.
    const auto before = gated("before");
    const auto probe = add_probe(runtime, runtime.create_object("probe"), journal, "probe");
    const auto after = gated("after");
    // A frame with both gates down, so the gates go up in frame 2 on a host that has already run.
    runtime.run_frame(0.1F);
    runtime.get(probe)->on_step = [&](Probe& self) {
        // Raised in the reverse of step order, to show that the order of the wake calls does not
        // decide the order of the steps.
        for (const auto ref : {after, before}) {
            runtime.get(ref)->up = true;
            // This gate changes outside its own component's notifications and step, so the host is
            // told with wake.
            self.host().wake(*runtime.get(ref));
        }
        self.on_step = nullptr;
    };
    journal.clear();
    runtime.run_frame(0.1F);
    runtime.run_frame(0.1F);
    // In frame 2 the turn of before has already passed, so it first steps in frame 3. Both gates
    // stay up, so from then on all three step.
    EXPECT_EQ(journal.lines, (Lines{"2 step probe", "2 step after", "3 step before", "3 step probe", "3 step after"}));
}

// A component that sums its own time while held, as a hold loader does: the host visits it only
// in frames in which its gate is up, and follows the gate through the notifications and the
// step, so a release, or a press and a release in one frame, stop the sum at once, and a
// release and a press in one frame go on with it.
class Timed final : public host::Component {
public:
    explicit Timed(Journal& journal) : journal_(journal) {}
    void step() override {
        sum += host().frame_time();
        // Three frames of 0.125 make exactly 0.375, which is not below the limit, so the third
        // held frame fires.
        if (sum < 0.375F) return;
        journal_.add(host().frame(), "fire", std::to_string(sum));
        // The component lowers its own gate within its step, so the host must read the gate again
        // afterwards; otherwise the sum would start anew without a press.
        up = false;
        sum = 0.0F;
    }
    void on_pointer_down(const host::PointerData& /*pointer*/) override { up = true; }
    void on_pointer_up(const host::PointerData& /*pointer*/) override { up = false; }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    [[nodiscard]] const bool* step_gate() const noexcept override { return &up; }
    bool up = false;
    float sum = 0.0F;

private:
    Journal& journal_;
};

TEST(GatedStep, RunsInEveryFrameWithItsGateUpAndInNoOther) {
    Journal journal;
    Runtime runtime;
    const ObjectId object = runtime.create_object("timed");
    const host::Ref<Timed> timed{runtime.add_component(object, std::make_unique<Timed>(journal))};
    struct Frame {
        std::string input; // p: press, r: release, in order
        float sum_after;
    };
    // Input comes before the step, so 'pr' leaves the gate down and the sum at 0.25, while 'rp'
    // leaves it up and adds 0.125. That reaches 0.375 in frame 6, which fires and resets the sum
    // to 0. Frames 7 to 9 then add up to 0.375 again, with the release and press in frame 8 losing
    // nothing.
    const std::vector<Frame> frames = {{"p", 0.125F}, {"", 0.25F},   {"r", 0.25F},   {"", 0.25F}, {"pr", 0.25F},
                                       {"rp", 0.0F},  {"p", 0.125F}, {"rp", 0.25F}, {"", 0.0F}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i + 1 << ", input '" << frames[i].input << "'");
        for (const char c : frames[i].input) {
            if (c == 'p') runtime.press(object);
            if (c == 'r') runtime.release(object);
        }
        // 0.125 is a power of two, so these sums are exact in float and can be compared for
        // equality.
        runtime.run_frame(0.125F);
        EXPECT_EQ(runtime.get(timed)->sum, frames[i].sum_after);
    }
    EXPECT_EQ(journal.lines, (Lines{"6 fire 0.375000", "9 fire 0.375000"}));
}

TEST_F(FrameLoop, KeyReleaseIsTrueOnlyInTheFrameItIsDelivered) {
    runtime.run_frame(0.1F);
    runtime.release_key("escape");
    EXPECT_FALSE(runtime.key_released("escape")) << "not before its frame";
    runtime.run_frame(0.1F);
    EXPECT_FALSE(runtime.key_released("escape")) << "not after its frame";
    runtime.run_frame(0.1F);
    EXPECT_EQ(escape_seen, (std::vector<bool>{false, true, false}));
}

TEST_F(FrameLoop, KeyNamesAreComparedExactly) {
    // Both start as true, so finding them false afterwards proves that the step ran and set them.
    bool other_case = true;
    bool other_key = true;
    runtime.get(probe)->on_step = [&](Probe& self) {
        other_case = self.host().key_released("Escape");
        other_key = self.host().key_released("AudioFastForward");
        escape_seen.push_back(self.host().key_released("escape"));
    };
    runtime.release_key("escape");
    runtime.release_key("escape"); // twice before one frame: one release in that frame
    runtime.run_frame(0.1F);
    EXPECT_EQ(escape_seen, (std::vector<bool>{true}));
    EXPECT_FALSE(other_case);
    EXPECT_FALSE(other_key);

    // The same key that was reported as not released above, now released: its name must match
    // while escape no longer does.
    runtime.release_key("AudioFastForward");
    runtime.run_frame(0.1F);
    EXPECT_TRUE(other_key);
    EXPECT_EQ(escape_seen.back(), false);
}

TEST_F(FrameLoop, FrameTimeIsWhatTheFrameWasGiven) {
    // 0 is a valid frame time, and a long frame of 3 seconds is passed on without being cut down.
    for (const float dt : {0.0F, 1.0F / 120.0F, 0.25F, 3.0F})
        runtime.run_frame(dt);
    EXPECT_EQ(runtime.get(probe)->frame_times, (std::vector<float>{0.0F, 1.0F / 120.0F, 0.25F, 3.0F}));
    EXPECT_EQ(count_of(runtime, EventKind::BadFrameTime), 0U);
    EXPECT_EQ(runtime.frame(), 4U);
}

TEST_F(FrameLoop, BadFrameTimeNeverReachesAComponent) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct Row {
        const char* what;
        float dt;
    } rows[] = {
        {"negative", -0.016F},
        {"negative one", -1.0F},
        {"smallest negative", -std::numeric_limits<float>::denorm_min()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"infinite", inf},
        {"negative infinite", -inf},
        {"quiet NaN", std::numeric_limits<float>::quiet_NaN()},
        {"negative NaN", -std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row begins with an empty record, so the single event found below belongs to this
        // frame.
        runtime.clear_record();
        // A reference into the probe, so it shows what the next frame adds without fetching the
        // probe again.
        auto& seen = runtime.get(probe)->frame_times;
        seen.clear();
        const std::uint64_t frame = runtime.frame();
        runtime.run_frame(row.dt);
        EXPECT_EQ(runtime.frame(), frame + 1) << "the frame still runs";
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0], 0.0F);
        // -0.0F compares equal to 0.0F, so the check above would let a negative zero through; the
        // sign bit tells them apart.
        EXPECT_FALSE(std::signbit(seen[0]));
        ASSERT_EQ(runtime.record().size(), 1U);
        const host::Event& warning = runtime.record()[0];
        EXPECT_EQ(warning.kind, EventKind::BadFrameTime);
        EXPECT_EQ(warning.level, host::LogLevel::Warning);
        EXPECT_EQ(warning.frame, frame + 1);
        // NaN is unequal to itself, so it needs its own check. The other values convert from float
        // to double exactly and can be compared directly.
        if (std::isnan(row.dt)) {
            EXPECT_TRUE(std::isnan(warning.value));
        } else {
            EXPECT_EQ(warning.value, static_cast<double>(row.dt));
        }
        EXPECT_NE(host::trace_line(warning).find("the frame ran with 0"), std::string::npos);
    }
}

} // namespace
} // namespace screens_test
