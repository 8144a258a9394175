// The table of hold flags and timers: which place a take gives, and what a place reads when taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "navigation/hold_timers.hpp"

namespace screens_test {
namespace {

using navigation::detail::HoldTimers;

// Takes and gives back in a random order, across three blocks: every take gives the lowest free
// place (the batched hold step relies on the loaders of a screen holding places in the order
// they were made), and a place reads not held and 0 when taken, whatever it read when given back.
TEST(HoldTimers, TakeGivesTheLowestFreePlaceNotHeld) {
    HoldTimers timers;
    std::set<std::uint32_t> taken;
    std::set<std::uint32_t> given;
    std::uint32_t fresh = 0;
    std::mt19937 random(20);
    const std::size_t most = 3 * HoldTimers::per_block - 100;
    for (int step = 0; step < 40000; ++step) {
        // Mostly takes while few are taken, mostly gives near the top.
        const bool take = taken.empty() || (taken.size() < most && random() % most >= taken.size() / 2);
        if (take) {
            // The lowest given back, or else the lowest never taken.
            const std::uint32_t lowest = given.empty() ? fresh : *given.begin();
            if (given.empty()) ++fresh; else given.erase(given.begin());
            const std::uint32_t place = timers.take();
            SCOPED_TRACE("take " + std::to_string(step) + ", place " + std::to_string(place));
            ASSERT_EQ(place, lowest);
            EXPECT_FALSE(timers.held(place));
            EXPECT_EQ(timers.timer(place), 0.0F);
            taken.insert(place);
            // Some places are given back held, part of the way to firing.
            if (random() % 3 == 0) {
                timers.held(place) = true;
                timers.timer(place) = 0.25F;
            }
        } else {
            auto it = std::next(taken.begin(), static_cast<long>(random() % taken.size()));
            timers.give(*it, timers.held(*it));
            given.insert(*it);
            taken.erase(it);
        }
    }
    for (const std::uint32_t place : taken) timers.give(place, timers.held(place));
    timers.release();
}

// Runs of takes and gives that end where a word of the free places or a block ends.
TEST(HoldTimers, TakeAfterGivesAtTheEdgesOfWordsAndBlocks) {
    struct Case {
        const char* name;
        std::uint32_t made;                // taken in order first
        std::vector<std::uint32_t> given;  // then given back, in this order
    };
    const std::uint32_t block = HoldTimers::per_block;
    const std::vector<Case> cases = {
        {"a whole word, then one more", 64, {}},
        {"the last of the first word", 64, {63}},
        {"the first of the second word", 65, {64}},
        {"a whole block, then the first of the next", block, {}},
        {"the last of a full block", block, {block - 1}},
        {"one in each of two blocks, the higher first", block + 10, {block + 3, 7}},
        {"places of one word given back out of order", 192, {127, 64, 100, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoldTimers timers;
        for (std::uint32_t i = 0; i < c.made; ++i) ASSERT_EQ(timers.take(), i);
        std::set<std::uint32_t> free(c.given.begin(), c.given.end());
        for (const std::uint32_t place : c.given) timers.give(place, timers.held(place));
        // The given places come back lowest first, then the ones never taken.
        std::vector<std::uint32_t> expected(free.begin(), free.end());
        for (std::uint32_t i = 0; i < 3; ++i) expected.push_back(c.made + i);
        std::vector<std::uint32_t> got;
        for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(timers.take());
        EXPECT_EQ(got, expected);
        for (std::uint32_t i = 0; i < c.made + 3; ++i) timers.give(i, timers.held(i));
        timers.release();
    }
}

// A table released while a place is still taken (its loader outlives the thread) keeps its
// blocks, and frees them once every place is free.
TEST(HoldTimers, ReleaseKeepsTheBlocksWhileAPlaceIsTaken) {
    HoldTimers timers;
    for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(timers.take(), i);
    timers.give(1, timers.held(1));
    timers.held(2) = true;
    timers.release();
    EXPECT_TRUE(timers.held(2)) << "the place taken is still there";
    EXPECT_EQ(timers.take(), 1U) << "the table goes on, not afresh";
    for (const std::uint32_t place : {0U, 1U, 2U}) timers.give(place, timers.held(place));
    timers.release();
    EXPECT_EQ(timers.take(), 0U);
    timers.give(0, timers.held(0));
    timers.release();
}

} // namespace
} // namespace screens_test
