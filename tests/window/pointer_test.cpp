// Pointer input in the window: presses, releases and taps reach the host as a user means them.
#include "app/window/keyboard.hpp"
#include "app/window/pointer.hpp"
#include "content/reader.hpp"
#include "tests/window/window_fixture.hpp"

namespace app::window {
namespace {

using testing::Names;
using testing::TestWindow;

// Short names for the fixture's mouse pointer and for a point that has no control under it.
constexpr auto mouse = TestWindow::mouse;
constexpr auto nowhere = TestWindow::nowhere;

// Each row presses at one place and lifts at another in a fresh window. Only the row where both
// are the same button opens a screen; starting or ending elsewhere opens nothing, and in each case
// no pointer is left active.
TEST(WindowPointer, TapActivatesOnlyWhenLiftedOverTheButtonItPressed) {
    struct Row {
        const char* down; // a control, or nullptr for a place without one
        const char* up;
        Names opened;
    };
    const std::vector<Row> rows = {
        {"ltr_00", "ltr_00", {"ltr_00"}},
        {"ltr_00", "lts", {}},
        {"ltr_00", nullptr, {}},
        {nullptr, "ltr_00", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("down on ") + (row.down ? row.down : "nothing") + ", up on " +
                     (row.up ? row.up : "nothing"));
        TestWindow window("main_menu");
        window.pointers.down(mouse, row.down ? window.on(row.down) : nowhere);
        // Frames run between press and release, so the host sees the button held before it is let
        // go.
        window.frames(2);
        window.pointers.up(mouse, row.up ? window.on(row.up) : nowhere);
        window.frames(2);
        EXPECT_EQ(window.opened(), row.opened);
        EXPECT_FALSE(window.pointers.active());
    }
}

TEST(WindowPointer, HoldOpensWhileHeldAndReleaseAnywhereEndsIt) {
    TestWindow held("ltr_00");
    held.pointers.down(mouse, held.on("ltr_01"));
    held.frames(40);
    EXPECT_EQ(held.opened(), Names{"ltr_01"});

    // Lifted away from the button: the release still reaches it, so the hold stops there.
    TestWindow let_go("ltr_00");
    let_go.pointers.down(mouse, let_go.on("ltr_01"));
    let_go.frames(10);
    let_go.pointers.up(mouse, nowhere);
    // Ten frames held and sixty more are well past the forty that opened ltr_01 above, so a hold
    // still running would show here.
    let_go.frames(60);
    EXPECT_EQ(let_go.opened(), Names{});
}

TEST(WindowPointer, DragScrollsAndLetsGoOfTheButton) {
    TestWindow window("ltr_00");
    window.pointers.down(mouse, window.on("ltr_01"));
    // The moves are measured from where the button was pressed. Three units up stays a press,
    // while thirty turns it into a scroll and releases the button.
    const Point start = window.on("ltr_01");
    window.pointers.move(mouse, Point{start.x, start.y - 3.0F}); // a shaky finger is still a press
    EXPECT_EQ(window.pointers.take_scroll(), 0.0F);
    EXPECT_TRUE(window.pointers.pressing(Target{window.stage.find_control(window.host, "ltr_01")->object}));
    window.pointers.move(mouse, Point{start.x, start.y - 30.0F});
    window.pointers.move(mouse, Point{start.x, start.y - 50.0F});
    // The scroll counts from the press, not from where the drag was recognised: moves to -30 and
    // then -50 add up to -50. Taking it resets it, so the next call gives 0.
    EXPECT_EQ(window.pointers.take_scroll(), -50.0F);
    EXPECT_EQ(window.pointers.take_scroll(), 0.0F);
    window.frames(60);
    // Lifting at the starting point, over the button again, does not bring the press back.
    window.pointers.up(mouse, start);
    window.frames(2);
    EXPECT_EQ(window.opened(), Names{});
}

// Finger 1 lifts after 5 frames, too early for its hold, and finger 2 stays down for 45. Had the
// release reached both buttons, nothing would open; had it reached neither, ltr_01 would open as
// well.
TEST(WindowPointer, EachPointerReleasesOnlyWhatItPressed) {
    TestWindow window("ltr_00");
    window.pointers.down(TestWindow::finger(1), window.on("ltr_01"));
    window.pointers.down(TestWindow::finger(2), window.on("ltr_02"));
    window.frames(5);
    window.pointers.up(TestWindow::finger(1), nowhere);
    EXPECT_TRUE(window.pointers.active());
    window.frames(40);
    EXPECT_EQ(window.opened(), Names{"ltr_02"});
}

TEST(WindowPointer, LostPointersAreReleasedWithoutATap) {
    // The window lost focus with a tap and a hold under way.
    TestWindow window("ltr_00");
    window.pointers.down(TestWindow::finger(1), window.on("ltr_01"));
    window.frames(5);
    window.pointers.cancel_all();
    // Enough frames for the hold to have fired if cancel_all() had left the button pressed.
    window.frames(60);
    EXPECT_EQ(window.opened(), Names{});
    EXPECT_FALSE(window.pointers.active());

    TestWindow tap("main_menu");
    tap.pointers.down(mouse, tap.on("ltr_00"));
    tap.pointers.cancel_all();
    // The pointer's press was forgotten by the cancel, so this late release over the same button
    // has nothing to tap.
    tap.pointers.up(mouse, tap.on("ltr_00"));
    tap.frames(2);
    EXPECT_EQ(tap.opened(), Names{});

    // A second press by a pointer whose release never came is no tap of the first button.
    TestWindow repeat("main_menu");
    repeat.pointers.down(mouse, repeat.on("ltr_00"));
    // The new press takes the place of the old one, so the release is matched with lts alone.
    repeat.pointers.down(mouse, repeat.on("lts"));
    repeat.pointers.up(mouse, repeat.on("lts"));
    repeat.frames(2);
    EXPECT_EQ(repeat.opened(), Names{"lts"});
}

TEST(WindowPointer, BackButtonGoesBackOnlyWhenLetGoOverIt) {
    struct Row {
        const char* what;
        Point up;
        bool screen_changed; // the screen changed while the button was held
        Names opened;
    };
    // The point lies inside the rectangle added to the layout below, (0, -100, 80, 100).
    const Point button{40.0F, -50.0F};
    const std::vector<Row> rows = {
        {"tapped", button, false, {"ltr_00"}},
        {"lifted elsewhere", nowhere, false, {}},
        {"held into another screen", button, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestWindow window("ltr_01");
        // set_layout() is given the whole layout, so the back button is added to a copy of the
        // present one and the controls stay in it.
        std::vector<ControlRect> layout = window.pointers.layout();
        // The back button has no object of its own; the flag alone marks it, and the Target
        // checked below is built the same way.
        layout.push_back(ControlRect{{}, Rect{0.0F, -100.0F, 80.0F, 100.0F}, true});
        window.pointers.set_layout(layout);
        window.pointers.down(mouse, button);
        EXPECT_TRUE(window.pointers.pressing(Target{{}, true}));
        window.frames(2);
        // Pressing does nothing by itself: going back waits for the release.
        EXPECT_EQ(window.opened(), Names{});
        // The screen change drops the press, so a release at the very same point must not go back
        // a second time from a screen the user has just reached.
        if (row.screen_changed) window.pointers.screen_changed();
        window.pointers.up(mouse, row.up);
        window.frames(1);
        EXPECT_EQ(window.opened(), row.opened);
    }
}

TEST(WindowPointer, ReleaseAfterTheHoldFiredDoesNotTapTheControlStillUnderIt) {
    // A control kept across screens, whose hold opens ltr_02 and whose tap opens info.
    const content::ReadResult read = content::read_content(R"({"start": "ltr_00", "screens": {
        "ltr_00": [{"name": "both", "components": [{"class": "Loader_ltr_02", "dontDestroy": true,
                                                    "onLongClick": ["Loader_ltr_02.Load_ltr_02"]},
                                                   {"class": "Loader_info"}],
                    "activate": ["Loader_info.Load_info"]}],
        "ltr_02": [], "info": []}})");
    ASSERT_TRUE(read.content);
    // Keyboard and mouse go through the same steps, as both must obey the same rule. KeyboardFocus
    // works on the window's own presses, so a key press reaches the same host.
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Space" : "mouse");
        TestWindow window("ltr_00", *read.content);
        KeyboardFocus keys{window.presses};
        // The keyboard knows only the targets it was last shown, so this is done before the key
        // press and again once the new screen is up.
        keys.show(focus_targets(view::make_screen_view(window.stage, window.host)), 0);
        if (by_key) {
            keys.press_key();
        } else {
            window.pointers.down(mouse, window.on("both"));
        }
        // Long enough for the hold to fire while the button is still down.
        window.frames(40);
        ASSERT_EQ(window.host.current_screen(), "ltr_02");
        // The new screen is drawn: the kept control is where it was, under the pointer.
        window.lay_out();
        keys.show(focus_targets(view::make_screen_view(window.stage, window.host)), 0);
        if (by_key) {
            keys.release_key();
        } else {
            window.pointers.up(mouse, window.on("both"));
        }
        window.frames(2);
        // A tap on release would have added info to the list and made it the current screen.
        EXPECT_EQ(window.opened(), Names{"ltr_02"});
        EXPECT_EQ(window.host.current_screen(), "ltr_02");
    }
}

TEST(WindowPointer, PressTheWindowDoesNotTakeTapsNothingButStillScrolls) {
    // The second click of a double click on credits lands on pellorin of the new screen.
    TestWindow window("credits");
    const Point pellorin = window.on("pellorin");
    // With false the pointer is followed but presses no button. It still counts as active until it
    // is lifted.
    window.pointers.down(mouse, pellorin, false);
    EXPECT_TRUE(window.pointers.active());
    window.pointers.up(mouse, pellorin);
    window.frames(2);
    EXPECT_TRUE(window.host.record().size() == 1) << "only the screen event, no link";

    window.pointers.down(mouse, pellorin, false);
    window.pointers.move(mouse, Point{pellorin.x, pellorin.y - 40.0F});
    // The move goes past the distance that makes a drag, so the whole 40 units are scrolled even
    // though no button was pressed.
    EXPECT_EQ(window.pointers.take_scroll(), -40.0F);
    window.pointers.up(mouse, pellorin);
}

} // namespace
} // namespace app::window
