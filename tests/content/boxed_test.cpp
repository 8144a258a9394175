// Boxed: a value behind one pointer behaves as the value would, set or not.
#include "content/boxed.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using content::Boxed;
using Texts = std::vector<std::string>;

// Exercises a box through reads with -> and *, changes through edit(), copies, moves and
// comparisons, where an unset box must be equal to one that holds an empty value.
TEST(Boxed, UnsetReadsAsEmptyAndEqualsAnEmptyValue) {
    const Boxed<Texts> unset;
    // Written to and then cleared, so the comparison below pairs a box that was never set with one
    // that was.
    Boxed<Texts> emptied;
    emptied.edit().push_back("a");
    emptied.edit().clear();
    EXPECT_TRUE(unset->empty());
    EXPECT_EQ(unset, emptied);
    EXPECT_EQ(unset, Boxed<Texts>(Texts{}));
    EXPECT_FALSE(unset == Boxed<Texts>(Texts{"a"}));

    Boxed<Texts> from(Texts{"a", "b"});
    const Boxed<Texts> to(std::move(from));
    EXPECT_EQ(*to, (Texts{"a", "b"}));
    EXPECT_TRUE(from->empty()); // NOLINT(bugprone-use-after-move): a moved-from box reads as unset
}

TEST(Boxed, CopyIsItsOwnValue) {
    Boxed<Texts> original(Texts{"a"});
    Boxed<Texts> copy(original);
    copy.edit().push_back("b");
    Boxed<Texts> assigned;
    assigned = original;
    assigned.edit().front() = "c";
    EXPECT_EQ(*original, Texts{"a"});
    EXPECT_EQ(*copy, (Texts{"a", "b"}));
    EXPECT_EQ(*assigned, Texts{"c"});

    // Going through a reference makes the next line a self-assignment, which must leave the value
    // whole.
    const Boxed<Texts>& same = original;
    original = same;
    EXPECT_EQ(*original, Texts{"a"});
    assigned = Boxed<Texts>();
    EXPECT_TRUE(assigned->empty());
}

} // namespace
