// The frame loop: when input given between frames arrives, the key query, and bad frame times.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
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

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        control = runtime.create_object("control");
        probe = add_probe(runtime, control, journal, "p");
        runtime.get(probe)->on_step = [this](Probe& self) {
            escape_seen.push_back(self.host().key_released("escape"));
        };
        journal.clear();
    }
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
    EXPECT_EQ(journal.lines.size(), 5U);
}

TEST_F(FrameLoop, ActivationCallsTheControlsListenersBeforeTheSteps) {
    const auto counter = runtime.add_component<Counter>(control);
    runtime.object(control)->on_activate().add(listener<&Counter::hit>(counter));
    runtime.activate(control);
    EXPECT_EQ(runtime.get(counter)->hits, 0);
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.get(counter)->hits, 1);
    EXPECT_EQ(runtime.get(counter)->last_frame, 1U);
}

TEST_F(FrameLoop, InputGivenDuringAStepWaitsForTheNextFrame) {
    runtime.get(probe)->on_step = [this](Probe& self) {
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
    runtime.destroy_object(other);
    journal.clear();
    runtime.run_frame(0.1F);
    EXPECT_EQ(journal.lines, (Lines{"1 step p"}));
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

    runtime.release_key("AudioFastForward");
    runtime.run_frame(0.1F);
    EXPECT_TRUE(other_key);
    EXPECT_EQ(escape_seen.back(), false);
}

TEST_F(FrameLoop, FrameTimeIsWhatTheFrameWasGiven) {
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
        runtime.clear_record();
        auto& seen = runtime.get(probe)->frame_times;
        seen.clear();
        const std::uint64_t frame = runtime.frame();
        runtime.run_frame(row.dt);
        EXPECT_EQ(runtime.frame(), frame + 1) << "the frame still runs";
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0], 0.0F);
        EXPECT_FALSE(std::signbit(seen[0]));
        ASSERT_EQ(runtime.record().size(), 1U);
        const host::Event& warning = runtime.record()[0];
        EXPECT_EQ(warning.kind, EventKind::BadFrameTime);
        EXPECT_EQ(warning.level, host::LogLevel::Warning);
        EXPECT_EQ(warning.frame, frame + 1);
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
