// Keyboard use of the window: the focus moves round the targets, Enter or Space taps or holds
// the focused one as a finger does, and a key never carries into the next screen.
#include "app/window/keyboard.hpp"
#include "tests/window/window_fixture.hpp"

namespace app::window {
namespace {

using testing::Names;
using testing::TestWindow;

/// A window with a keyboard on the targets of its open screen, the back button first.
struct KeyWindow : TestWindow {
    explicit KeyWindow(std::string_view screen) : TestWindow(screen) { show(); }
    void show() { keys.show(focus_targets(view::make_screen_view(stage, host)), std::nullopt); }
    /// Moves the focus to the named control, as Tab would (from nothing, one step at a time).
    void focus(std::string_view control) {
        const host::ObjectId wanted = stage.find_control(host, control)->object;
        for (std::size_t i = 0; i < keys.targets().size(); ++i) {
            keys.move(1);
            if (keys.targets()[*keys.focus()].control == wanted) return;
        }
        ADD_FAILURE() << control << " never gets the focus";
    }
    KeyboardFocus keys{presses};
};

TEST(WindowKeyboard, FocusGoesRoundTheBackButtonAndTheControls) {
    KeyWindow window("ltr_00");
    const std::vector<Target>& targets = window.keys.targets();
    ASSERT_GT(targets.size(), 2U);
    EXPECT_TRUE(targets.front().back);
    EXPECT_FALSE(window.keys.focus());
    window.keys.move(1);
    EXPECT_EQ(window.keys.focus(), 0U);
    window.keys.move(-1);
    EXPECT_EQ(window.keys.focus(), targets.size() - 1);
    window.keys.move(1);
    EXPECT_EQ(window.keys.focus(), 0U);

    KeyWindow back_first("ltr_00");
    back_first.keys.move(-1);
    EXPECT_EQ(back_first.keys.focus(), targets.size() - 1);

    // main_menu's back key quits: no back button to focus.
    KeyWindow menu("main_menu");
    for (const Target& target : menu.keys.targets()) EXPECT_FALSE(target.back);
}

TEST(WindowKeyboard, EnterTapsAndHoldingItHoldsOnTheSameTimer) {
    KeyWindow tap("main_menu");
    tap.focus("credits");
    tap.keys.press_key();
    tap.frames(2);
    EXPECT_EQ(tap.opened(), Names{});
    tap.keys.release_key();
    tap.frames(1);
    EXPECT_EQ(tap.opened(), Names{"credits"});

    // From the frame that delivers the press, the hold loader sums 1/60 s a frame in float32
    // and reaches half a second in its 30th step, as under a pointer (see screens play).
    KeyWindow hold("ltr_00");
    hold.focus("ltr_01");
    hold.keys.press_key();
    hold.frames(29);
    EXPECT_EQ(hold.opened(), Names{});
    hold.frames(1);
    EXPECT_EQ(hold.opened(), Names{"ltr_01"});

    // Let go early: no hold, and the tap of a hold control opens nothing.
    KeyWindow short_press("ltr_00");
    short_press.focus("ltr_01");
    short_press.keys.press_key();
    short_press.frames(10);
    short_press.keys.release_key();
    short_press.frames(60);
    EXPECT_EQ(short_press.opened(), Names{});
}

TEST(WindowKeyboard, BackButtonDoesWhatTheBackKeyDoes) {
    KeyWindow window("ltr_01");
    window.keys.move(1);
    ASSERT_TRUE(window.keys.targets()[*window.keys.focus()].back);
    window.keys.press_key();
    window.frames(3);
    EXPECT_EQ(window.opened(), Names{});
    window.keys.release_key();
    window.frames(1);
    EXPECT_EQ(window.opened(), Names{"ltr_00"});
}

TEST(WindowKeyboard, KeyHeldIntoTheNextScreenReleasesNothingThere) {
    // The hold opens ltr_01 while Enter is still down; its release must not tap or go back
    // on ltr_01, whatever has the focus there.
    KeyWindow window("ltr_00");
    window.focus("ltr_01");
    window.keys.press_key();
    window.frames(40);
    ASSERT_EQ(window.host.current_screen(), "ltr_01");
    window.keys.show(focus_targets(view::make_screen_view(window.stage, window.host)), 0);
    window.keys.release_key();
    window.frames(40);
    EXPECT_EQ(window.opened(), Names{"ltr_01"});

    // Enter down on the back button, then the screen changes under it.
    KeyWindow back("ltr_01");
    back.keys.move(1);
    back.keys.press_key();
    back.show();
    back.keys.release_key();
    back.frames(2);
    EXPECT_EQ(back.opened(), Names{});
}

TEST(WindowKeyboard, MovingTheFocusOrLosingTheKeyboardLetsGoWithoutATap) {
    KeyWindow moved("ltr_00");
    moved.focus("ltr_01");
    moved.keys.press_key();
    moved.frames(10);
    moved.keys.move(1);
    moved.frames(40);
    moved.keys.release_key();
    moved.frames(40);
    EXPECT_EQ(moved.opened(), Names{});

    KeyWindow lost("main_menu");
    lost.focus("credits");
    lost.keys.press_key();
    lost.keys.cancel();
    lost.keys.release_key();
    lost.frames(2);
    EXPECT_EQ(lost.opened(), Names{});
    EXPECT_FALSE(lost.keys.active());

    // A press that the window does not take (just after a screen change) taps nothing.
    KeyWindow guarded("main_menu");
    guarded.focus("credits");
    guarded.keys.press_key(false);
    EXPECT_TRUE(guarded.keys.active());
    guarded.keys.release_key();
    guarded.frames(2);
    EXPECT_EQ(guarded.opened(), Names{});
}

} // namespace
} // namespace app::window
