// The one rule for a press: none is taken just after a screen change, and a release that ends
// a press whose hold fired does not also tap.
#include "tests/view/view_fixture.hpp"

namespace view {
namespace {

using testing::Names;
using testing::TestScreen;

TEST(PressGuard, PressesJustAfterAScreenChangeAreNotTaken) {
    PressGuard guard;
    EXPECT_TRUE(guard.allows(0));
    // The first screen follows none: nothing pressed then was meant for another.
    guard.screen_shown(1000);
    EXPECT_TRUE(guard.allows(1000));
    guard.screen_shown(5000);
    struct Row {
        std::uint32_t at;
        bool taken;
    };
    // A press stamped before the change was aimed at the screen before: not taken either.
    // The second tap of a double tap comes up to 350 ms after the first, and so at most that
    // long after the screen that the first one opened: 120, 200 and 330 ms apart are not taken.
    const Row rows[] = {{4990, false}, {5000, false}, {5120, false}, {5200, false}, {5330, false},
                        {5349, false}, {5350, true}, {9000, true}};
    for (const Row& row : rows) EXPECT_EQ(guard.allows(row.at), row.taken) << row.at;
    // SDL's millisecond clock wraps after 49 days.
    guard.screen_shown(0xFFFFFFF0U);
    EXPECT_FALSE(guard.allows(0x10U));
    EXPECT_TRUE(guard.allows(0x150U));
    guard.restart();
    guard.screen_shown(0x60U);
    EXPECT_TRUE(guard.allows(0x60U));
}

// `both` stays across screens and has a hold that opens ltr_02 and a tap that opens info;
// `tapped` has a hold loader whose hold calls nothing, and the same tap.
constexpr std::string_view hold_and_tap = R"({"start": "ltr_00", "screens": {
    "ltr_00": [{"name": "both", "components": [{"class": "Loader_ltr_02", "dontDestroy": true,
                                                "onLongClick": ["Loader_ltr_02.Load_ltr_02"]},
                                               {"class": "Loader_info"}],
                "activate": ["Loader_info.Load_info"]},
               {"name": "tapped", "components": [{"class": "Loader_ltr_01"}, {"class": "Loader_info"}],
                "activate": ["Loader_info.Load_info"]}],
    "ltr_01": [], "ltr_02": [], "info": []}})";

TEST(PressRule, ReleaseThatEndsAFiredHoldDoesNotTap) {
    const content::Content content = testing::read(hold_and_tap);
    struct Row {
        std::string_view control;
        int frames_held; ///< frames run between the press and the release
        bool over;       ///< let go over the control
        bool taps;
        Names opened;
        std::string_view screen;
    };
    const Row rows[] = {
        // Held 40 frames (0.67 s): the hold opens ltr_02, and the release over the kept
        // control that is still under the finger does not open info on top of it.
        {"both", 40, true, false, {"ltr_02"}, "ltr_02"},
        {"both", 40, false, false, {"ltr_02"}, "ltr_02"},
        // Let go before the hold time: a tap.
        {"both", 10, true, true, {"info"}, "info"},
        {"both", 10, false, false, {}, "ltr_00"},
        // Pressed and let go before a frame ran: a tap, though the loader was never seen holding.
        {"both", 0, true, true, {"info"}, "info"},
        // A hold bound to nothing fires too, but it did nothing: letting go is still a tap.
        {"tapped", 40, true, true, {"info"}, "info"},
        {"tapped", 5, true, true, {"info"}, "info"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.control) + " held " + std::to_string(row.frames_held) + " frames" +
                     (row.over ? ", let go over it" : ", let go elsewhere"));
        TestScreen screen("ltr_00", content);
        const host::ObjectId control = screen.control(row.control);
        screen.presses.press(control);
        screen.frames(row.frames_held);
        // 30 frames of 1/60 s reach the hold time.
        EXPECT_EQ(screen.presses.hold_fired(control), row.control == "both" && row.frames_held >= 30);
        EXPECT_EQ(screen.presses.release(control, row.over), row.taps);
        screen.frames(2);
        EXPECT_EQ(screen.opened(), row.opened);
        EXPECT_EQ(screen.host.current_screen(), row.screen);
    }
}

TEST(PressRule, APressAfterAFiredHoldIsANewPress) {
    const content::Content content = testing::read(hold_and_tap);
    TestScreen screen("ltr_00", content);
    const host::ObjectId both = screen.control("both");
    screen.presses.press(both);
    screen.frames(40);
    (void)screen.presses.release(both, true);
    screen.frames(1);
    ASSERT_EQ(screen.host.current_screen(), "ltr_02");
    // The kept control, tapped on the screen that its hold opened, taps.
    screen.presses.press(both);
    screen.frames(3);
    EXPECT_TRUE(screen.presses.release(both, true));
    screen.frames(1);
    EXPECT_EQ(screen.opened(), (Names{"ltr_02", "info"}));
}

} // namespace
} // namespace view
