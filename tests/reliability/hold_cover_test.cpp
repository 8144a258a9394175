// The frames that a script's `hold` covers are counted, not stepped (a tiny frame time took
// up to 2^25 float additions per line, and the script fuzzer's inputs timed out): the count is
// still exactly what a hold loader's float32 sum gives, step by step.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include "app/play/script.hpp"
#include "tests/reliability/property.hpp"

namespace screens_reliability {
namespace {

/// The loader's sum, one frame at a time, for at most `limit` frames; nullopt past that or
/// when the sum stops growing.
std::optional<std::uint64_t> stepped(float seconds, float frame_time, std::uint64_t limit) {
    float sum = 0.0F;
    for (std::uint64_t frames = 1; frames <= limit; ++frames) {
        const float next = sum + frame_time;
        if (next >= seconds) return frames;
        if (next == sum) return std::nullopt;
        sum = next;
    }
    return std::nullopt;
}

std::string shown(std::optional<std::uint64_t> frames) { return frames ? std::to_string(*frames) : "none"; }

TEST(HoldCover, CountedFramesMatchTheSteppedSumOnHardCases) {
    struct Row {
        float seconds;
        float frame_time;
    };
    // Tiny frame times (2^24 and more steps, sums that stop growing), subnormal ones, ties at
    // a binade's spacing, the usual rates, and holds that end just at a binade's edge.
    const Row rows[] = {{0.5F, 1.0F / 120.0F}, {0.5F, 1.0F / 60.0F},  {0.5F, 0.125F},      {0.5F, 1.0e-7F},
                        {1.99F, 1.0e-7F},      {2.5F, 1.0e-7F},       {0.5F, 1.0e-45F},    {1.0e-38F, 1.0e-45F},
                        {1.0F, 0x1.8p-24F},    {4.0F, 0x1.8p-23F},    {2.0F, 0x1p-24F},    {1.0F, 0x1p-25F},
                        {0.25F, 0x1.000002p-20F}, {1.0F, 3.0F},       {0.0F, 0.0F},        {0.5F, 0.0F},
                        {1.0F - 0x1p-24F, 0x1p-24F}, {0.75F, 0x1.4p-22F}, {1024.0F, 0.1F},   {3.0e38F, 1.0e38F}};
    for (const Row& row : rows) {
        SCOPED_TRACE("seconds " + std::to_string(row.seconds) + ", frame time " + std::to_string(row.frame_time));
        EXPECT_EQ(shown(app::play::covering_frames(row.seconds, row.frame_time)),
                  shown(stepped(row.seconds, row.frame_time, std::uint64_t{1} << 27)));
    }
}

TEST(HoldCover, CountedFramesMatchTheSteppedSumOnRandomTimes) {
    // Frame times of few significant bits (m * 2^k), whose additions tie at many binades'
    // spacing, and holds up to a few seconds: at most some 10^5 steps each to compare with.
    const auto frame_time = rc::gen::apply(
        [](int mantissa, int exponent) { return std::ldexp(static_cast<float>(mantissa), exponent); },
        rc::gen::inRange(1, 64), rc::gen::inRange(-14, -2));
    const auto seconds = rc::gen::apply([](int whole, int part) { return static_cast<float>(whole) + static_cast<float>(part) / 4096.0F; },
                                        rc::gen::inRange(0, 4), rc::gen::inRange(0, 4096));
    check_property("hold cover", 2000, 100, [&] {
        const float dt = *frame_time;
        const float hold = *seconds;
        RC_ASSERT(shown(app::play::covering_frames(hold, dt)) == shown(stepped(hold, dt, std::uint64_t{1} << 24)));
    });
}

} // namespace
} // namespace screens_reliability
