// SmallList: one element in place, more on the heap, and a list's value semantics either way.
#include "content/small_list.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using content::SmallList;

// Checks SmallList against std::vector, which items makes from a list so that contents and order
// compare at once. The tests cover growth, copies and moves, and the lifetime of elements, with
// counts on both sides of the single element kept in place. Strings from text show shared or lost
// contents, and the use count of a shared_ptr shows elements destroyed too seldom or too often.
std::vector<std::string> items(const SmallList<std::string>& list) { return {list.begin(), list.end()}; }

// Long enough that no string keeps its text in place: a copy that shares or loses it shows.
std::string text(int i) { return "element number " + std::to_string(i) + " of the list, on the heap"; }

TEST(SmallList, GrowsFromOneInPlaceKeepingOrder) {
    SmallList<std::string> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(text(0));
    EXPECT_EQ(list.capacity(), 1U) << "one element is kept in place";
    std::vector<std::string> expected{text(0)};
    for (int i = 1; i < 9; ++i) {
        SCOPED_TRACE(i);
        // At a full list the argument is an element of it: it must survive the growth.
        list.push_back(list.front());
        // Changes the new element alone. The front must stay text(0), or the next round would copy
        // an altered string and the expected list would no longer match.
        list.back() += std::to_string(i);
        expected.push_back(text(0) + std::to_string(i));
        EXPECT_EQ(items(list), expected);
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    list.emplace_back(text(1));
    EXPECT_EQ(items(list), std::vector<std::string>{text(1)});
    EXPECT_EQ(list.at(0), text(1));
    // Index 1 is one past the end of a list of one element, the nearest index that must throw.
    EXPECT_THROW((void)list.at(1), std::out_of_range);
}

TEST(SmallList, CopiesAndMovesInPlaceAndOnTheHeap) {
    // 0 is the empty list, 1 fits in place, 2 is the first size on the heap and 5 lies well past
    // it.
    for (const int count : {0, 1, 2, 5}) {
        SCOPED_TRACE(count);
        SmallList<std::string> original;
        for (int i = 0; i < count; ++i) original.push_back(text(i));
        const std::vector<std::string> expected = items(original);

        SmallList<std::string> copy(original);
        // The extra element makes the copy differ from the original even at count 0, where both
        // would otherwise be empty.
        copy.push_back("more");
        EXPECT_EQ(items(original), expected) << "a copy is a list of its own";
        EXPECT_FALSE(copy == original);
        SmallList<std::string> assigned;
        // Gives the target an element that the assignment must replace; at count 0 it must end up
        // empty.
        assigned.push_back("before");
        assigned = original;
        EXPECT_EQ(assigned, original);
        // Assigning through this reference is self-assignment, which must leave the elements as
        // they were.
        const SmallList<std::string>& same = assigned;
        assigned = same;
        EXPECT_EQ(items(assigned), expected);

        SmallList<std::string> moved(std::move(assigned));
        EXPECT_EQ(items(moved), expected);
        EXPECT_TRUE(assigned.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
        assigned.push_back("again");   // and usable
        EXPECT_EQ(items(assigned), std::vector<std::string>{"again"});
        moved = std::move(assigned);
        EXPECT_EQ(items(moved), std::vector<std::string>{"again"});
    }
    const SmallList<std::string> listed{text(1), text(2)};
    EXPECT_EQ(items(listed), (std::vector<std::string>{text(1), text(2)}));
}

TEST(SmallList, DestroysEveryElementOnce) {
    const auto counted = std::make_shared<int>(0);
    for (const int count : {1, 2, 7}) {
        SCOPED_TRACE(count);
        {
            SmallList<std::shared_ptr<int>> list;
            for (int i = 0; i < count; ++i) list.push_back(counted);
            SmallList<std::shared_ptr<int>> copy = list;
            SmallList<std::shared_ptr<int>> moved = std::move(list);
            // One count is the variable counted itself. At count 7 the copy and the moved list
            // hold 7 each and the moved-from list none, so 15; clearing the copy leaves 8.
            EXPECT_EQ(counted.use_count(), 1 + 2 * count);
            copy.clear();
            EXPECT_EQ(counted.use_count(), 1 + count);
        }
        // An element never destroyed would leave the count above 1, and one destroyed twice would
        // bring it too low.
        EXPECT_EQ(counted.use_count(), 1);
    }
}

} // namespace
