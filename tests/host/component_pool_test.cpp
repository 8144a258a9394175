// The component pool: memory taken and given back by size, and kept while a component is taken.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <vector>

#include "host/component_pool.hpp"

namespace screens_test {
namespace {

using host::detail::ComponentPool;

// A pool released while a component of any size is still taken (it outlives the thread) keeps
// its slabs, so that the component's memory stays its own; with none taken it frees them all.
TEST(ComponentPool, ReleaseKeepsTheSlabsWhileAComponentIsTaken) {
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes; // taken in order, then given back in order but the kept
        std::set<std::size_t> kept;     // indices of sizes
    };
    const std::vector<Case> cases = {
        {"one taken", {96, 96}, {0}},
        {"the last of one size", {96, 96, 96}, {2}},
        {"two taken", {96, 96, 96, 96}, {0, 2}},
        {"past the first slab", std::vector<std::size_t>(40, 48), {0}},
        {"one size taken, another given back", {96, 112, 16}, {1}},
        {"none taken", {96, 112, 16}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentPool pool;
        std::vector<void*> taken;
        for (const std::size_t size : c.sizes) taken.push_back(pool.take(size));
        EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size()) << "each block once";
        void* last = nullptr; // given back, of the first kept one's size
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (c.kept.contains(i)) continue;
            pool.give(taken[i], c.sizes[i]);
            if (!c.kept.empty() && c.sizes[i] == c.sizes[*c.kept.begin()]) last = taken[i];
        }
        pool.release();
        if (c.kept.empty()) continue;
        // Kept, the pool goes on: the last block given back of a size is the next one taken.
        const std::size_t size = c.sizes[*c.kept.begin()];
        if (last != nullptr) {
            void* const again = pool.take(size);
            EXPECT_EQ(again, last);
            pool.give(again, size);
        }
        for (const std::size_t i : c.kept) pool.give(taken[i], c.sizes[i]);
        pool.release();
    }
}

} // namespace
} // namespace screens_test
