// The class registry as content sees it: every class by name, each operation doing what its name says.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/class_registry.hpp"
#include "host/runtime.hpp"
#include "links/link_loaders.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/classes.hpp"
#include "navigation/loaders.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::ClassInfo;
using host::EventKind;
using host::Runtime;
using navigation::ScreenEntry;

// Built at the first call and kept until the program ends, so the tests can hold on to the
// ClassInfo pointers they get from it.
const host::ClassRegistry& registry() {
    static const host::ClassRegistry classes{navigation::registry_table(), links::class_table()};
    return classes;
}

// Makes the component from its registry entry, the way content does by name, and not from a C++
// type. The result is dereferenced at once, so the object must be live.
host::Component& add(Runtime& runtime, host::ObjectId object, const ClassInfo& cls) {
    return *runtime.get(runtime.add_component(object, cls));
}

TEST(Registry, HoldsEveryLoaderEveryBackHandlerExitAndTheFourLinkLoaders) {
    // 1127 classes in all. The sum is written by kind, so a wrong total is easier to trace when a
    // screen or a handler is added.
    EXPECT_EQ(registry().classes().size(), 1011U + 111U + 1U + 4U);
    const ClassInfo* exit = registry().find("Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->operations.empty());
    EXPECT_EQ(exit->role, host::Role::Quit);
}

// The navigation table's own lookups, through the catalogue's hash, find every row and every
// operation by its name, as the rows' own text, and nothing else.
TEST(Registry, NavigationLookupsFindEveryRowAndOperationAndNoNearMiss) {
    // Takes the table directly, so what is tested here are the lookup functions it brings along
    // and not a search made by ClassRegistry.
    const host::ClassTable table = navigation::registry_table();
    // Both are function pointers called below; going on with a null one would crash the test
    // program.
    ASSERT_NE(table.find, nullptr);
    ASSERT_NE(table.find_text, nullptr);
    for (const ClassInfo& cls : table.rows) {
        SCOPED_TRACE(std::string(cls.name));
        // Compares addresses: the lookup must return the row itself, not an equal copy.
        EXPECT_EQ(table.find(cls.name), &cls);
        // Compares the data pointers and not the characters, since the view handed back must point
        // to the row's own text and so live as long as the row does.
        EXPECT_EQ(table.find_text(cls.name).data(), cls.name.data());
        for (const host::Operation& op : cls.operations) {
            EXPECT_EQ(table.find_text(op.name).data(), op.name.data());
            // Operation names are found as text but are no classes, so the two lookups must not be
            // merged into one answer.
            EXPECT_EQ(table.find(op.name), nullptr);
        }
    }
    // Near misses of several kinds: the empty name, a prefix alone, a name cut short or one
    // character too long, the wrong case, a trailing space, and a valid prefix before a name that
    // doesn't go with it. A lookup that trusted its hash without comparing the text could accept
    // one of them.
    const char* const misses[] = {"", "Loader_", "Loader_ltr", "Loader_ltr_01_", "Back_to_", "Back_to_ltr_01_00_00",
                                  "Back_to_main_menux", "Exit_", "exit", "Load_", "Load_ltr", "Loader_email",
                                  "loader_ltr_01", "Load_Exit", "Back_to_ltr_01 "};
    for (const char* miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(table.find(miss), nullptr);
        EXPECT_TRUE(table.find_text(miss).empty());
    }
    // And the registry that content binds through is made of it.
    EXPECT_EQ(registry().find("Loader_ltr_01"), table.find("Loader_ltr_01"));
}

// Goes through the registry and picks the classes by role. The count at the end keeps the test
// from passing when no class has that role.
TEST(Registry, EachLinkLoaderSaysWhichLinkItHandsOverAndItsOperationDoesThat) {
    Runtime runtime;
    const host::ObjectId object = runtime.create_object("links");
    std::size_t links = 0;
    for (const ClassInfo* cls : registry().classes()) {
        if (cls->role != host::Role::Link) continue;
        SCOPED_TRACE(std::string(cls->name));
        ++links;
        EXPECT_EQ("Loader_" + std::string(cls->target), cls->name);
        // Must hold before the next lines, which call through this pointer.
        ASSERT_NE(cls->role_operation(), nullptr);
        EXPECT_EQ(cls->role_operation()->name, "Load_" + std::string(cls->target));
        // Calls the operation through the entry, as content would, so the entry's link and what
        // the loader hands over are checked against each other.
        cls->role_operation()->call(add(runtime, object, *cls));
        ASSERT_FALSE(runtime.record().empty());
        EXPECT_EQ(runtime.record().back().kind, EventKind::Link);
        EXPECT_EQ(runtime.record().back().text, cls->link);
    }
    EXPECT_EQ(links, 4U);
}

// One object carries a pressed hold loader, a tap loader, a hold loader made from its C++ type and
// a component with no entry. Reading them all through hold_state shows that the answer depends on
// the entry of each component and not on the object they share.
TEST(Registry, HoldIsReadThroughTheEntryTheComponentWasMadeFromAndNeverFromAnotherClass) {
    Runtime runtime;
    const host::ObjectId object = runtime.create_object("control");
    const ClassInfo& hold = *registry().find("Loader_ltr_01_00_00");
    ASSERT_EQ(hold.role, host::Role::Hold);
    host::Component& loader = add(runtime, object, hold);
    const host::Component& tap = add(runtime, object, *registry().find("Loader_credits"));
    EXPECT_EQ(loader.class_info(), &hold);
    runtime.press(object);
    runtime.run_frame(0.125F);
    // One step of 0.125 after the press: held, with a quarter of the required 0.5 s gone.
    const host::HoldState state = host::hold_state(loader);
    EXPECT_TRUE(state.held);
    EXPECT_EQ(state.held_time, 0.125F);
    EXPECT_EQ(state.required_time, 0.5F);
    EXPECT_FALSE(host::hold_state(tap).held) << "a tap loader times no hold";
    const auto made_in_code = runtime.add_component<navigation::Loader_ltr_01_00_00>(object);
    EXPECT_EQ(runtime.get(made_in_code)->class_info(), &hold) << "a generated class names its own entry";
    EXPECT_EQ(host::hold_state(*runtime.get(made_in_code)).required_time, 0.5F);
    // Counter is in neither table, so its class_info is null, and hold_state has to cope with
    // that.
    const auto no_entry = runtime.add_component<Counter>(object);
    EXPECT_EQ(runtime.get(no_entry)->class_info(), nullptr);
    EXPECT_FALSE(host::hold_state(*runtime.get(no_entry)).held) << "no entry, nothing read";
}

// For each screen the catalogue and the registry entry are compared field by field, then the
// operation is called. No frame is run, so the requests pile up in the record and nothing is
// opened.
TEST(Registry, EveryCatalogueEntryHasItsLoaderWhoseOperationOpensExactlyItsName) {
    Runtime runtime;
    const host::ObjectId object = runtime.create_object("loaders");
    std::vector<std::string> expected;
    for (const ScreenEntry& e : navigation::all_screens()) {
        SCOPED_TRACE(std::string(e.name));
        const ClassInfo* cls = registry().find(e.loader_class);
        ASSERT_NE(cls, nullptr);
        ASSERT_EQ(cls->operations.size(), 1U);
        const host::Operation* op = cls->find_operation(e.operation);
        ASSERT_NE(op, nullptr);
        const bool hold = e.family == navigation::LoaderFamily::hold;
        // The hold functions must be present for hold loaders and absent for the others; a null
        // pointer is how an entry says that it has no such member.
        EXPECT_EQ(cls->long_click != nullptr, hold);
        EXPECT_EQ(cls->hold_state != nullptr, hold);
        EXPECT_EQ(cls->dont_destroy != nullptr, e.single_instance);
        EXPECT_EQ(cls->role, hold ? host::Role::Hold : host::Role::Tap);
        EXPECT_EQ(cls->target, e.name);
        EXPECT_EQ(cls->role_operation(), op);
        EXPECT_EQ(cls->single_instance, e.single_instance);

        host::Component& loader = add(runtime, object, *cls);
        EXPECT_EQ(loader.stepping(), hold ? host::Stepping::EveryFrame : host::Stepping::None)
            << "a tap loader costs nothing from frame to frame";
        // Counted just before the call, so that an operation making two requests, or none, fails
        // at its own screen and not in the final comparison.
        const std::size_t opens = count_of(runtime, EventKind::Open);
        op->call(loader);
        ASSERT_EQ(count_of(runtime, EventKind::Open), opens + 1);
        EXPECT_EQ(runtime.record().back().text, e.name);
        expected.emplace_back(e.name);
    }
    // Checks the whole sequence once more: nothing besides these calls has made a request, and the
    // order is that of the catalogue.
    EXPECT_EQ(texts_of(runtime, EventKind::Open), expected);
}

// All the handlers sit on one object and hear the same key. Targets are collected in the order the
// handlers are added, which is also the order they step in, so the record can be compared as a
// list.
TEST(Registry, EachOfTheBackHandlersReturnsToItsOwnTarget) {
    Runtime runtime;
    const host::ObjectId object = runtime.create_object("handlers");
    std::vector<std::string> targets;
    for (const ScreenEntry& e : navigation::all_screens()) {
        const std::string name = "Back_to_" + std::string(e.name);
        const ClassInfo* cls = registry().find(name);
        // Works in both directions: a missing handler fails, and so does one for a screen that is
        // not marked as a back target.
        EXPECT_EQ(cls != nullptr, e.back_target) << name;
        if (cls == nullptr) continue;
        EXPECT_TRUE(cls->operations.empty()) << name;
        EXPECT_EQ(cls->role, host::Role::Back) << name;
        EXPECT_EQ(cls->target, e.name) << name;
        add(runtime, object, *cls);
        targets.emplace_back(e.name);
    }
    ASSERT_EQ(targets.size(), 111U);
    // A frame without the key comes first, to show that a handler asks for nothing by merely being
    // there.
    runtime.run_frame(0.1F);
    EXPECT_EQ(count_of(runtime, EventKind::Open), 0U);
    runtime.release_key("escape");
    runtime.run_frame(0.1F);
    EXPECT_EQ(texts_of(runtime, EventKind::Open), targets) << "one request each, in step order";
}

// The name is quoted in the error, so a trailing space or an empty name can be seen: the latter
// gives ''. Here find reports the same misses with a null pointer and no text.
TEST(Registry, NameThatIsNoClassGivesAnErrorNamingIt) {
    for (const char* name : {"Loader_ltr_04", "loader_credits", "Loader_credits ", "Back_to_ltr_16_02",
                             "Load_credits", "Exit_", "", "Singleton"}) {
        SCOPED_TRACE(name);
        const auto found = registry().lookup(name);
        EXPECT_FALSE(found);
        EXPECT_EQ(registry().find(name), nullptr);
        EXPECT_NE(found.error.find("'" + std::string(name) + "'"), std::string::npos) << found.error;
    }
    const auto credits = registry().lookup("Loader_credits");
    ASSERT_TRUE(credits);
    EXPECT_TRUE(credits.error.empty());
}

TEST(Registry, OperationThatTheClassLacksGivesAnErrorNamingBothAndWhatItHas) {
    const ClassInfo& credits = *registry().find("Loader_credits");
    const auto wrong = host::ClassRegistry::lookup_operation(credits, "Load_info");
    EXPECT_FALSE(wrong);
    EXPECT_NE(wrong.error.find("'Loader_credits'"), std::string::npos) << wrong.error;
    EXPECT_NE(wrong.error.find("'Load_info'"), std::string::npos) << wrong.error;
    EXPECT_NE(wrong.error.find("Load_credits"), std::string::npos)
        << "it says what there is: " << wrong.error;

    // Exit has no operations at all, so this error has nothing to list and must still name the
    // class.
    const auto none = host::ClassRegistry::lookup_operation(*registry().find("Exit"), "Load_exit");
    EXPECT_FALSE(none);
    EXPECT_NE(none.error.find("'Exit'"), std::string::npos) << none.error;

    EXPECT_TRUE(host::ClassRegistry::lookup_operation(credits, "Load_credits"));
}

using RegistryDeathTest = ::testing::Test;

// Passing the same table twice makes its names collide. The constructor runs in the child process
// of the death test, so its abort doesn't end this program.
TEST_F(RegistryDeathTest, TwoClassesOfOneNameAreRefused) {
    EXPECT_DEATH(host::ClassRegistry({navigation::class_table(), navigation::class_table()}),
                 "two classes share one name");
}

} // namespace
} // namespace screens_test
