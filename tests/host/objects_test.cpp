// Objects, components and handles: liveness, destruction, deferred freeing, kept objects, contracts.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime.hpp"
#include "tests/host/probe.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::ObjectId;
using host::Runtime;

// Compares whole journal lines, frame number included: "1 destroy a" does not match "11 destroy
// a", so a hit also proves in which frame the event happened.
bool contains(const Journal& journal, std::string_view line) {
    return std::find(journal.lines.begin(), journal.lines.end(), line) != journal.lines.end();
}

TEST(Handles, StaleHandleIsEmptyAfterDestroy) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const ObjectId object = runtime.create_object("panel");
    // The probe's handle is taken while its object is live, so the later checks cover a handle
    // that was once good, not one that was empty from the start.
    const auto probe = add_probe(runtime, object, journal, "a");
    ASSERT_TRUE(runtime.is_live(object));
    ASSERT_TRUE(runtime.is_live(probe));

    runtime.destroy_object(object);
    EXPECT_FALSE(runtime.is_live(object));
    EXPECT_FALSE(runtime.is_live(probe));
    // Lookups through a stale handle give a null pointer, so a caller can test the result instead
    // of asking is_live first.
    EXPECT_EQ(runtime.get(probe), nullptr);
    EXPECT_EQ(runtime.object(object), nullptr);
    // The free function is given no runtime, so it has to reach the same answer as the member call
    // from the handle alone.
    EXPECT_FALSE(host::is_live(probe));
}

TEST(Handles, HandleOfAReusedSlotStaysEmpty) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const ObjectId first = runtime.create_object("first");
    const auto first_probe = add_probe(runtime, first, journal, "a");
    runtime.destroy_object(first);

    // The freed slots are taken again; the old handles must not see the new occupants.
    const ObjectId second = runtime.create_object("second");
    const auto second_probe = add_probe(runtime, second, journal, "b");
    // These two are assertions because the rest depends on them: if the slots were not reused, the
    // old handles would look empty without the reuse case ever being tested.
    ASSERT_EQ(second.handle.index, first.handle.index);
    ASSERT_EQ(second_probe.id.handle.index, first_probe.id.handle.index);
    EXPECT_FALSE(runtime.is_live(first));
    EXPECT_FALSE(runtime.is_live(first_probe));
    EXPECT_TRUE(runtime.is_live(second));
    EXPECT_TRUE(runtime.is_live(second_probe));
}

TEST(Handles, NullHandleIsEmpty) {
    Runtime runtime;
    // A default-made handle names nothing. It has to be answered as not live even by a runtime
    // that has made no objects yet.
    EXPECT_FALSE(runtime.is_live(ObjectId{}));
    EXPECT_FALSE(runtime.is_live(host::ComponentId{}));
    EXPECT_FALSE(host::is_live(host::Ref<Probe>{}));
}

TEST(Handles, HandleFromARuntimeThatIsGoneIsEmpty) {
    Journal journal;
    // Both handles are declared outside the block so that they outlast the runtime that issued
    // them.
    host::Ref<Probe> old_probe;
    ObjectId old_object;
    {
        Runtime first;
        old_object = first.create_object("panel");
        old_probe = add_probe(first, old_object, journal, "a");
    }
    EXPECT_FALSE(host::is_live(old_probe)) << "no runtime lives";

    // A later runtime fills the same slots with the same generations; only the epoch differs.
    Runtime second;
    const ObjectId object = second.create_object("panel");
    const auto probe = add_probe(second, object, journal, "b");
    // If index or generation differed here, the old handles would be turned down for that reason
    // and the epoch would go untested.
    ASSERT_EQ(probe.id.handle.index, old_probe.id.handle.index);
    ASSERT_EQ(probe.id.handle.generation, old_probe.id.handle.generation);
    EXPECT_FALSE(second.is_live(old_probe));
    EXPECT_FALSE(second.is_live(old_object));
    EXPECT_FALSE(host::is_live(old_probe));
    EXPECT_TRUE(host::is_live(probe));
}

TEST(Handles, HandleOfAnotherLiveRuntimeIsEmptyHere) {
    Journal journal;
    Runtime outer;
    const auto outer_probe = add_probe(outer, outer.create_object("panel"), journal, "outer");
    Runtime inner;
    // Each runtime gets the same calls in the same order, so the two handles differ in the runtime
    // they came from, not in how they were made.
    const auto inner_probe = add_probe(inner, inner.create_object("panel"), journal, "inner");
    EXPECT_FALSE(inner.is_live(outer_probe));
    EXPECT_FALSE(outer.is_live(inner_probe));
    // The second runtime being current does not matter to a member call: the outer runtime still
    // knows its own handle.
    EXPECT_TRUE(outer.is_live(outer_probe));
}

TEST(Destruction, DestroysTheWholeTreeWithItsComponents) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const ObjectId root = runtime.create_object("root");
    const ObjectId child = runtime.create_object("child", root);
    const ObjectId grandchild = runtime.create_object("grandchild", child);
    // The sibling is top-level, next to the root rather than under it, so it shows that the
    // destruction stops at the edge of the tree.
    const ObjectId sibling = runtime.create_object("sibling");
    const auto a = add_probe(runtime, root, journal, "a");
    const auto b = add_probe(runtime, child, journal, "b");
    const auto c = add_probe(runtime, grandchild, journal, "c");
    const auto d = add_probe(runtime, sibling, journal, "d");
    ASSERT_EQ(runtime.live_object_count(), 4U);

    runtime.destroy_object(root);
    for (const ObjectId id : {root, child, grandchild})
        EXPECT_FALSE(runtime.is_live(id));
    for (const auto ref : {a, b, c})
        EXPECT_FALSE(runtime.is_live(ref));
    EXPECT_TRUE(runtime.is_live(sibling));
    EXPECT_TRUE(runtime.is_live(d));
    // Four objects with one probe each go down to one of each: root, child and grandchild leave
    // together with a, b and c, while sibling and d stay.
    EXPECT_EQ(runtime.live_object_count(), 1U);
    EXPECT_EQ(runtime.live_component_count(), 1U);
    // Only the presence of the three lines is checked; the order in which a tree's components are
    // destroyed is left open here.
    EXPECT_TRUE(contains(journal, "0 destroy a") && contains(journal, "0 destroy b") &&
                contains(journal, "0 destroy c"));
}

TEST(Destruction, DestroyingAChildUnlinksItFromItsParent) {
    Runtime runtime;
    const ObjectId root = runtime.create_object("root");
    const ObjectId child = runtime.create_object("child", root);
    runtime.destroy_object(child);
    EXPECT_TRUE(runtime.object(root)->children().empty());
    runtime.destroy_object(child); // a second destroy of a dead handle is harmless
    EXPECT_TRUE(runtime.is_live(root));
}

// Siblings are kept in a list threaded through the objects: taking out the first, a middle or
// the last one, or several, must leave the others linked in their order, children and
// top-level objects alike, and a new sibling must go at the end.
TEST(Destruction, UnlinkingAnySiblingKeepsTheOthersInOrder) {
    // Indices into five siblings s0 to s4: the first, the middle, the last, both ends, a run of
    // neighbours, and all of them. With {1, 2, 3} the expected result is s0, s4, last.
    const std::vector<std::vector<std::size_t>> cases = {{0}, {2}, {4}, {0, 4}, {1, 2, 3}, {0, 1, 2, 3, 4}};
    for (const bool top_level : {false, true}) {
        for (const auto& gone : cases) {
            SCOPED_TRACE(::testing::Message() << (top_level ? "top level" : "children") << ", destroying "
                                              << ::testing::PrintToString(gone));
            Runtime runtime;
            // A null parent makes the objects top-level, so one loop body exercises both kinds of
            // list.
            const ObjectId parent = top_level ? ObjectId{} : runtime.create_object("parent");
            std::vector<ObjectId> made;
            for (int i = 0; i < 5; ++i) made.push_back(runtime.create_object("s" + std::to_string(i), parent));
            std::vector<ObjectId> expected;
            for (std::size_t i = 0; i < made.size(); ++i) {
                // The survivors are collected in creation order before anything is destroyed, so
                // the expectation does not depend on the list under test.
                if (std::find(gone.begin(), gone.end(), i) == gone.end()) expected.push_back(made[i]);
            }
            for (const std::size_t i : gone) runtime.destroy_object(made[i]);
            // Appending after the removals checks the end of the list too: with {4} the new object
            // must follow s3, and with all five gone it must start the list afresh.
            expected.push_back(runtime.create_object("last", parent));

            const std::vector<ObjectId> siblings =
                top_level ? runtime.top_level_objects()
                          : std::vector<ObjectId>(runtime.object(parent)->children().begin(),
                                                  runtime.object(parent)->children().end());
            EXPECT_EQ(siblings, expected);
            if (!top_level) {
                // The size is asked for separately from the walk above, so a count that disagrees
                // with the links is caught as well.
                EXPECT_EQ(runtime.object(parent)->children().size(), expected.size());
            }
        }
    }
}

// Inside a frame the handles go empty at once, but the memory stays until the frame ends, so a
// component that destroys its own object can still return from its step.
TEST(Destruction, MemoryIsFreedWhenTheOutermostHostOperationEnds) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const ObjectId object = runtime.create_object("self");
    const auto probe = add_probe(runtime, object, journal, "self");
    // Both flags start at the value that fails the test, so a step that never runs cannot pass
    // unnoticed.
    bool handle_empty_inside_step = false;
    bool destructor_ran_inside_step = true;
    // The callback is stored in the probe it destroys. Were the probe freed at once, the running
    // lambda and its captures would go with it, and the lines after the destroy call would read
    // freed memory.
    runtime.get(probe)->on_step = [&](Probe& self) {
        self.host().destroy_object(self.object());
        handle_empty_inside_step = !self.host().is_live(probe) && !self.alive();
        destructor_ran_inside_step = contains(journal, "1 destroy self");
    };
    runtime.run_frame(0.1F);
    EXPECT_TRUE(handle_empty_inside_step);
    EXPECT_FALSE(destructor_ran_inside_step);
    // The frame number is still 1 after run_frame returns, so this line together with the flag
    // above places the destructor after the step but within frame 1's work.
    EXPECT_TRUE(contains(journal, "1 destroy self"));

    runtime.run_frame(0.1F);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "2 step self"), 0);
}

TEST(Destruction, DestroyOutsideAFrameFreesOnReturn) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const ObjectId object = runtime.create_object("panel");
    add_probe(runtime, object, journal, "a");
    runtime.destroy_object(object);
    // No frame has run, so the number is 0, and no later call is needed to trigger the freeing.
    EXPECT_TRUE(contains(journal, "0 destroy a"));
}

TEST(Destruction, ADestroyedComponentLaterInTheStepOrderDoesNotStep) {
    Journal journal; // outlives the runtime, whose probes write to it when destroyed
    Runtime runtime;
    const auto first = add_probe(runtime, runtime.create_object("first"), journal, "first");
    const ObjectId second = runtime.create_object("second");
    add_probe(runtime, second, journal, "second");
    // The first object was created first and steps first, so the second is destroyed after the
    // frame has begun but before its own turn comes.
    runtime.get(first)->on_step = [&](Probe& self) { self.host().destroy_object(second); };
    runtime.run_frame(0.1F);
    EXPECT_TRUE(contains(journal, "1 step first"));
    EXPECT_FALSE(contains(journal, "1 step second"));
}

TEST(KeptObjects, SurviveScreenChangesWithEverythingBelowThem) {
    FixtureScreens screens;
    // The runtime is declared after both the screens and the journal, so it is destroyed before
    // them: it holds a pointer to the screens, and its probes still write to the journal as they
    // go.
    Journal journal;
    screens.add("one", [&](Runtime& runtime) {
        const ObjectId keep = runtime.create_object("keep");
        // This probe sits on a child of the object to be kept, and nothing marks the child itself:
        // it has to survive through its parent.
        add_probe(runtime, runtime.create_object("below", keep), journal, "below");
        add_probe(runtime, keep, journal, "kept");
        add_probe(runtime, runtime.create_object("plain"), journal, "plain");
    });
    screens.add_empty("two");
    Runtime runtime(&screens);
    ASSERT_TRUE(runtime.start("one"));
    const ObjectId keep = find_object(runtime, "keep");
    runtime.keep_across_screens(keep);
    EXPECT_TRUE(runtime.object(keep)->kept());

    // The request alone changes nothing yet: the switch happens inside the next run_frame, which
    // is why the plain probe's destruction is recorded under frame 1.
    runtime.request_screen("two");
    runtime.run_frame(0.1F);
    ASSERT_EQ(runtime.current_screen(), "two");
    EXPECT_TRUE(runtime.is_live(keep));
    EXPECT_FALSE(find_object(runtime, "below").is_null());
    EXPECT_TRUE(find_object(runtime, "plain").is_null());
    EXPECT_TRUE(contains(journal, "1 destroy plain"));
    EXPECT_FALSE(contains(journal, "1 destroy kept"));
    EXPECT_FALSE(contains(journal, "1 destroy below"));

    runtime.run_frame(0.1F);
    // Surviving is not enough: the kept object and its child must still be stepped in the first
    // full frame on the new screen.
    EXPECT_TRUE(contains(journal, "2 step kept"));
    EXPECT_TRUE(contains(journal, "2 step below"));
}

TEST(KeptObjects, DetachingMakesAChildTopLevel) {
    Runtime runtime;
    const ObjectId parent = runtime.create_object("parent");
    const ObjectId child = runtime.create_object("child", parent);
    runtime.detach_from_parent(child);
    EXPECT_TRUE(runtime.object(child)->parent().is_null());
    EXPECT_TRUE(runtime.object(parent)->children().empty());
    runtime.keep_across_screens(child);
    const auto top = runtime.top_level_objects();
    ASSERT_EQ(top.size(), 2U);
    // The parent was created first and the child became top-level later, so without being kept the
    // child would come second.
    EXPECT_EQ(top.front(), child) << "kept objects come first";
    // The former parent no longer owns the child, so destroying it must not take the child along.
    runtime.destroy_object(parent);
    EXPECT_TRUE(runtime.is_live(child));
}

TEST(KeptObjects, DetachedChildStepsInItsNewPlaceInTheNextFrame) {
    Journal journal;
    Runtime runtime;
    const ObjectId parent = runtime.create_object("parent");
    const ObjectId child = runtime.create_object("child", parent);
    add_probe(runtime, child, journal, "child");
    add_probe(runtime, runtime.create_object("after"), journal, "after");
    runtime.run_frame(0.1F);
    runtime.detach_from_parent(child);
    runtime.run_frame(0.1F);
    // In frame 1 the child steps in its parent's place, ahead of "after". Detaching moves it to
    // the end of the top-level objects, so frame 2 gives "after" and then "child". No destroy
    // lines appear because the runtime is still alive.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"0 create child", "0 create after", "1 step child",
                                                       "1 step after", "2 step after", "2 step child"}))
        << "a top-level object steps after those that were top-level before it";
}

TEST(CurrentRuntime, NestedRuntimesRestoreTheOneBefore) {
    // Also a precondition: a runtime left current on this thread by something earlier would fail
    // here.
    EXPECT_EQ(Runtime::current(), nullptr);
    {
        Runtime outer;
        EXPECT_EQ(Runtime::current(), &outer);
        {
            Runtime inner;
            EXPECT_EQ(Runtime::current(), &inner);
        }
        EXPECT_EQ(Runtime::current(), &outer);
    }
    EXPECT_EQ(Runtime::current(), nullptr);
}

// Two runtimes whose lives overlap without nesting (two test fixtures, say) must not leave the
// thread pointing at a runtime that is gone.
TEST(CurrentRuntime, OverlappingLifetimesLeaveNoRuntimeThatIsGone) {
    // Owning pointers let the older runtime end first, which plain local variables cannot do,
    // since they are destroyed in reverse order.
    auto first = std::make_unique<Runtime>();
    auto second = std::make_unique<Runtime>();
    first.reset();
    // The runtime that went was not the current one, so the current one must stay as it was.
    EXPECT_EQ(Runtime::current(), second.get());
    second.reset();
    EXPECT_EQ(Runtime::current(), nullptr);

    std::optional<Runtime> a;
    std::optional<Runtime> b;
    std::optional<Runtime> c;
    a.emplace();
    b.emplace();
    c.emplace();
    // c was made while b was current. Once b is gone, ending c must go back past it to a, not to
    // the runtime that c found when it was made.
    b.reset(); // from the middle
    EXPECT_EQ(Runtime::current(), &*c);
    c.reset();
    EXPECT_EQ(Runtime::current(), &*a);
    a.reset();
    EXPECT_EQ(Runtime::current(), nullptr);
}

using ContractDeathTest = ::testing::Test;

// EXPECT_DEATH runs its statement in a child process and matches the text against what that
// process writes to standard error, so the runtime in this process is left unchanged.
TEST_F(ContractDeathTest, DestroyingWhileTheTreeIsWalkedIsRefused) {
    Runtime runtime;
    const ObjectId object = runtime.create_object("panel");
    EXPECT_DEATH(runtime.for_each_object([&](const host::Object&) { runtime.destroy_object(object); }),
                 "destroyed while the object tree was being walked");
}

TEST_F(ContractDeathTest, CreatingWhileTheTreeIsWalkedIsRefused) {
    Runtime runtime;
    // The walk needs at least one object to visit, otherwise the callback would never run and
    // nothing would be refused.
    runtime.create_object("panel");
    EXPECT_DEATH(runtime.for_each_object([&](const host::Object&) { runtime.create_object("more"); }),
                 "created while the object tree was being walked");
}

TEST_F(ContractDeathTest, KeepingAChildObjectIsRefused) {
    Runtime runtime;
    const ObjectId parent = runtime.create_object("parent");
    const ObjectId child = runtime.create_object("child", parent);
    // Keeping applies to top-level objects. A child goes through detach_from_parent first, as
    // DetachingMakesAChildTopLevel does.
    EXPECT_DEATH(runtime.keep_across_screens(child), "detach it first");
}

TEST_F(ContractDeathTest, AddingToADeadObjectIsRefused) {
    Runtime runtime;
    const ObjectId object = runtime.create_object("panel");
    runtime.destroy_object(object);
    // A stale handle is tolerated by is_live, get and destroy_object, but adding to one is a
    // contract failure, because there is no object to own the component.
    EXPECT_DEATH(runtime.add_component<Counter>(object), "the object is not live");
}

TEST_F(ContractDeathTest, ADeadParentIsRefused) {
    Runtime runtime;
    const ObjectId parent = runtime.create_object("parent");
    runtime.destroy_object(parent);
    // A dead parent is not treated like a null one: falling back to top level would silently put
    // the child in the wrong place.
    EXPECT_DEATH(runtime.create_object("child", parent), "the parent is not a live object");
}

} // namespace
} // namespace screens_test
