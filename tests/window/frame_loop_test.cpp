// The window's frame clock and when its loop may sleep.
#include <gtest/gtest.h>

#include "app/window/frame_loop.hpp"

namespace app::window {
namespace {

TEST(FrameClock, SleepBeforeResetIsNoFrameTime) {
    FrameClock clock(1'000'000);
    clock.reset(0);
    EXPECT_EQ(clock.tick(16'000), 0.016F);
    // The loop slept for a minute, then an event came at 60'016'000.
    clock.reset(60'016'000);
    EXPECT_EQ(clock.tick(60'032'000), 0.016F);
}

TEST(FrameClock, CounterThatGoesBackOrStandsGivesZero) {
    FrameClock clock(1'000'000'000);
    clock.reset(5'000'000'000);
    EXPECT_EQ(clock.tick(4'000'000'000), 0.0F);
    EXPECT_EQ(clock.tick(4'000'000'000), 0.0F);
    // A nanosecond counter a day into the run still gives a float32 step, not a float32 of the count.
    clock.reset(86'400'000'000'000);
    EXPECT_EQ(clock.tick(86'400'016'666'667), static_cast<float>(0.016666667));
}

TEST(IdleGate, SleepsOnlyAfterTheSettleFramesAndNeverWhileBusy) {
    IdleGate gate;
    for (int i = 0; i < IdleGate::settle_frames; ++i) {
        EXPECT_FALSE(gate.may_wait(false)) << "frame " << i;
        gate.frame_drawn();
    }
    EXPECT_TRUE(gate.may_wait(false));
    EXPECT_FALSE(gate.may_wait(true));
    gate.input_arrived();
    EXPECT_FALSE(gate.may_wait(false));
    for (int i = 0; i < IdleGate::settle_frames; ++i)
        gate.frame_drawn();
    EXPECT_TRUE(gate.may_wait(false));
}

} // namespace
} // namespace app::window
