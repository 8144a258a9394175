// The built-in content's shape: one tree over all 1011 screens, walked home by the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "navigation/catalogue.hpp"

namespace {

using content::default_content;

// Checks the built-in content as a whole: which screens it has, how taps, holds and back keys
// connect them, and in what order objects stand on a screen. tree_of() turns the moves of each
// screen around into a map from a screen to those that lead to it, and the tests on paths and back
// keys follow that map. The expected names, loaders and gestures come from the navigation
// catalogue, and the expected parents from default_parent(). Other tests walk the objects directly
// or ask for one screen at a time.
std::vector<std::string> names_of(const std::vector<content::ObjectSpec>& objects) {
    std::vector<std::string> names;
    for (const content::ObjectSpec& object : objects) names.push_back(object.name);
    return names;
}

/// Each screen's forward moves (taps and holds that open a screen) and back move.
struct Tree {
    // Has one entry for each control, so two controls on the same screen leading to one target
    // count as two. A screen that nothing opens has no key.
    std::map<std::string, std::vector<std::string>> parents_of; // screen -> screens with a control to it
    // A screen without a back move has no key here, which is different from the empty string of a
    // quit.
    std::map<std::string, std::string> back_of;                  // screen -> where back leads; "" for a quit
};

// Reverses the forward moves: a control on ltr_00 that opens ltr_01 adds "ltr_00" to
// parents_of["ltr_01"].
Tree tree_of(const content::Content& c) {
    Tree tree;
    for (const content::ScreenMoves& moves : content::navigation_moves(c)) {
        for (const content::Move& move : moves.moves) {
            // Moves that open no screen of the content, such as links, are left out, as they have
            // no place in the tree.
            if (move.reach == content::Reach::Screen) tree.parents_of[std::string(move.target)].emplace_back(moves.screen);
        }
        if (moves.back) tree.back_of[std::string(moves.screen)] = std::string(moves.back->target);
    }
    return tree;
}

TEST(DefaultContent, HasEveryScreenOfTheCatalogueAndStartsOnMainMenu) {
    EXPECT_EQ(default_content().start, "main_menu");
    EXPECT_EQ(default_content().screens.size(), 1011U);
    // The count alone would not notice a wrong name in place of a right one, so each name of the
    // catalogue is looked up as well.
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        EXPECT_TRUE(default_content().screens.contains(entry.name)) << entry.name;
    }
}

// A run on the built-in content makes each screen when it first opens it: that screen must be
// the one the whole content has, bound to the same classes and operations.
TEST(DefaultContent, AScreenMadeAloneIsTheScreenOfTheWholeContent) {
    const content::Content& whole = content::default_content();
    for (const auto& [name, screen] : whole.screens) {
        SCOPED_TRACE(name);
        const std::vector<content::ObjectSpec>& objects = screen.objects;
        // Makes the single screen by its name, apart from the whole content that the loop runs
        // over.
        const content::ScreenSpec* made = content::default_screen(name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*made, screen);
        const std::vector<content::ObjectSpec>* alone = &made->objects;
        // Compares addresses, not values: a second request must return the very same object, so a
        // pointer obtained earlier stays good.
        EXPECT_EQ(made, content::default_screen(name)) << "made once, and kept where it is";
        // The equality check above does not stop the test, so after a mismatch the lists can
        // differ in length. Taking the shorter length keeps every index within both, and the same
        // holds for the two inner loops.
        for (std::size_t i = 0; i < std::min(alone->size(), objects.size()); ++i) {
            const content::ObjectSpec& a = (*alone)[i];
            const content::ObjectSpec& b = objects[i];
            for (std::size_t c = 0; c < std::min(a.components.size(), b.components.size()); ++c)
                EXPECT_EQ(a.components[c].resolved, b.components[c].resolved) << a.name;
            for (std::size_t c = 0; c < std::min(a.activate.size(), b.activate.size()); ++c)
                EXPECT_EQ(content::operation_of(a, a.activate[c]), content::operation_of(b, b.activate[c])) << a.name;
        }
    }
    // An empty name, a name one letter short and a well-formed name that is no screen must all be
    // turned down instead of matching a near one.
    for (const std::string_view not_a_screen : {"", "main_men", "ltr_99"}) {
        EXPECT_EQ(content::default_screen(not_a_screen), nullptr) << not_a_screen;
        EXPECT_FALSE(content::is_default_screen(not_a_screen)) << not_a_screen;
    }
    EXPECT_EQ(whole.start, content::default_start);
}

TEST(DefaultContent, EveryScreenIsReachedFromMainMenuByExactlyOnePath) {
    const Tree tree = tree_of(default_content());
    EXPECT_FALSE(tree.parents_of.contains("main_menu"));
    // One control leads to each other screen, and following them back from any screen ends on
    // main_menu without a cycle: the controls form one tree.
    for (const auto& [screen, objects] : default_content().screens) {
        if (screen == "main_menu") continue;
        SCOPED_TRACE(screen);
        const auto parents = tree.parents_of.find(screen);
        ASSERT_NE(parents, tree.parents_of.end());
        // Exactly one control may lead to each screen, and the first entry is used below on the
        // strength of this.
        ASSERT_EQ(parents->second.size(), 1U);
        EXPECT_EQ(parents->second[0], content::default_parent(screen));
        std::string at = screen;
        // Climbs from parent to parent and allows five steps at most, so a cycle fails instead of
        // looping for ever. For example, ltr_01_02_05 goes to ltr_01_02, ltr_01, ltr_00 and
        // main_menu, which takes four.
        for (int steps = 0; at != "main_menu"; ++steps) {
            ASSERT_LT(steps, 5) << "no way up from " << at;
            at = tree.parents_of.at(at).at(0);
        }
    }
}

TEST(DefaultContent, BackKeyWalksTheOnePathHomeAndQuitsOnMainMenu) {
    const Tree tree = tree_of(default_content());
    // Checks that every screen has a back move; the loop below covers only screens that some
    // control opens, so main_menu is tested by itself.
    ASSERT_EQ(tree.back_of.size(), 1011U);
    EXPECT_EQ(tree.back_of.at("main_menu"), ""); // a quit
    for (const auto& [screen, parents] : tree.parents_of) {
        // Back must undo the one move that led here.
        EXPECT_EQ(tree.back_of.at(screen), parents.at(0)) << screen;
    }
}

TEST(DefaultContent, EveryLoaderIsCalledByExactlyOneControl) {
    std::map<std::string, int> calls;
    // Counts the bindings of taps and holds by "class.operation", through all levels of children.
    // It is a std::function because a lambda held in an auto variable could not call itself by
    // name.
    std::function<void(const content::ObjectSpec&)> count = [&](const content::ObjectSpec& object) {
        for (const content::Binding& b : object.activate) ++calls[b.class_name + "." + b.operation];
        for (const content::ComponentSpec& component : object.components) {
            for (const content::Binding& b : component.on_long_click) ++calls[b.class_name + "." + b.operation];
        }
        for (const content::ObjectSpec& child : *object.children) count(child);
    };
    for (const auto& [screen, spec] : default_content().screens) {
        for (const content::ObjectSpec& object : spec.objects) count(object);
    }
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        // main_menu is the root: nothing opens it, the back key quits there.
        const auto found = calls.find(std::string(entry.loader_class) + "." + std::string(entry.operation));
        // Looked up with find, since [] would add an entry for the loader of main_menu and spoil
        // the total checked at the end.
        EXPECT_EQ(found == calls.end() ? 0 : found->second, entry.name == "main_menu" ? 0 : 1) << entry.name;
    }
    for (const char* link : {"devemail", "devfb", "pellorin", "tavik"}) {
        EXPECT_EQ(calls["Loader_" + std::string(link) + ".Load_" + link], 1) << link;
    }
    // All screens but main_menu, which is 1011 - 1, plus the four links. A binding to anything
    // else would raise the total even though each expected one was found.
    EXPECT_EQ(calls.size(), 1010U + 4U);
}

// The catalogue's loader family decides the gesture: a screen of the hold family must be opened by
// a hold and any other by a tap.
TEST(DefaultContent, TapLoadersAreTappedAndHoldLoadersHeld) {
    for (const content::ScreenMoves& moves : content::navigation_moves(default_content())) {
        for (const content::Move& move : moves.moves) {
            // Links are skipped, as only targets that are screens are looked up in the catalogue.
            if (move.reach != content::Reach::Screen) continue;
            const navigation::ScreenEntry* entry = navigation::lookup(move.target);
            ASSERT_NE(entry, nullptr);
            const auto expected = entry->family == navigation::LoaderFamily::hold ? content::Gesture::Hold
                                                                                   : content::Gesture::Tap;
            EXPECT_EQ(move.gesture, expected) << move.target;
            EXPECT_EQ(move.control, move.target);
        }
    }
}

TEST(DefaultContent, ScreensListTheirObjectsInTheFixedOrder) {
    const auto& screens = default_content().screens;
    const std::vector<std::string> menu = {"exit", "credits", "developer", "info", "love", "ltr_00", "lts", "privacy_policy"};
    EXPECT_EQ(names_of(screens.at("main_menu").objects), menu);
    EXPECT_EQ(names_of(screens.at("developer").objects), (std::vector<std::string>{"back", "devemail", "devfb"}));
    EXPECT_EQ(names_of(screens.at("credits").objects), (std::vector<std::string>{"back", "pellorin", "tavik"}));
    EXPECT_EQ(names_of(screens.at("love").objects), (std::vector<std::string>{"back", "love_nato"}));
    EXPECT_EQ(names_of(screens.at("ltr_04_00_00").objects), (std::vector<std::string>{"back"}));
    const std::vector<std::string> ltr_00 = names_of(screens.at("ltr_00").objects);
    // ltr_04_00_00 stands among the level-2 names because its parent is ltr_00 too.
    ASSERT_EQ(ltr_00.size(), 1U + 27U + 1U); // back, the other level-2 names, ltr_04_00_00
    EXPECT_EQ(ltr_00.front(), "back");
    // Starts after "back", whose fixed first place does not depend on the sorting.
    EXPECT_TRUE(std::is_sorted(ltr_00.begin() + 1, ltr_00.end()));
    for (const auto& [screen, spec] : screens) {
        SCOPED_TRACE(screen);
        const std::vector<content::ObjectSpec>& objects = spec.objects;
        EXPECT_TRUE(spec.title.empty()) << "the built-in content has no material";
        // Fatal, because front() below needs at least one object.
        ASSERT_FALSE(objects.empty());
        EXPECT_EQ(objects.front().name, screen == "main_menu" ? "exit" : "back");
        // The class is built from the parent's name: on ltr_01, whose parent is ltr_00, the first
        // object must have Back_to_ltr_00.
        EXPECT_EQ(objects.front().components.at(0).class_name,
                  screen == "main_menu" ? "Exit" : "Back_to_" + std::string(content::default_parent(screen)));
        for (const content::ObjectSpec& object : objects) {
            EXPECT_TRUE(object.label.empty() && *object.material == content::Material{});
            // Without a label, the name shown to the user falls back to the object's name.
            EXPECT_EQ(content::shown_name(object), object.name);
            EXPECT_TRUE(object.children->empty());
        }
    }
}

// Looks at top-level objects only, which is enough as long as the built-in objects have no
// children, a rule tested above.
TEST(DefaultContent, DontDestroyIsOffEverywhere) {
    for (const auto& [screen, spec] : default_content().screens) {
        for (const content::ObjectSpec& object : spec.objects) {
            for (const content::ComponentSpec& component : object.components) {
                EXPECT_FALSE(component.dont_destroy) << screen << " " << object.name;
            }
        }
    }
}

TEST(DefaultContent, ParentIsTheLongestPrefixThatIsAScreen) {
    // ltr_01_00_05 goes to ltr_01, passing over the longer prefix ltr_01_00, which is no screen.
    // Where no prefix fits, there is a fixed parent: ltr_01 and ltr_04_00_00 go to ltr_00, names
    // such as info go to main_menu, and main_menu has none.
    const std::vector<std::pair<std::string_view, std::string_view>> rows = {
        {"main_menu", ""},          {"ltr_00", "main_menu"},   {"lts", "main_menu"},
        {"info", "main_menu"},      {"info_ltr", "info"},      {"love_nato", "love"},
        {"ltr_01", "ltr_00"},       {"ltr_33", "ltr_00"},      {"ltr_04_00_00", "ltr_00"},
        {"ltr_01_02", "ltr_01"},    {"ltr_01_02_05", "ltr_01_02"}, {"ltr_01_00_05", "ltr_01"},
        {"lts_btb_add", "lts_btb"}, {"lts_voc_act_a", "lts_voc_act"},
    };
    for (const auto& [screen, parent] : rows) EXPECT_EQ(content::default_parent(screen), parent) << screen;
}

TEST(DefaultContent, ChecksClean) {
    const std::vector<content::Diagnostic> warnings = content::check_content(default_content());
    // The message quotes the first warning, and front() may only be called when there is one,
    // hence the test inside it.
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front().place.str() + ": " + warnings.front().message);
}

} // namespace
