// The view of the open screen: which controls get buttons, hold progress, kept objects and
// what the back key does.
#include "app/window/screen_view.hpp"
#include "content/binder.hpp"
#include "content/reader.hpp"
#include "tests/window/window_fixture.hpp"

namespace app::window {
namespace {

using testing::Names;
using testing::TestWindow;

// Keeps the view's order, so the comparisons below check the order of the buttons as well as which
// ones there are.
Names button_names(const ScreenView& view) {
    Names names;
    for (const ButtonView& button : view.buttons)
        names.emplace_back(button.name);
    return names;
}

// Compares a screen where the back key quits with one where it returns to a named screen. In both,
// the back behaviour is found in view.back and not among the buttons. The buttons of main_menu
// open by a tap, those of ltr_01 by a hold.
TEST(WindowScreenView, BackHandlersAndExitGetNoButtonButAHint) {
    TestWindow menu("main_menu");
    const ScreenView main_menu = make_screen_view(menu.stage, menu.host);
    EXPECT_EQ(main_menu.title, "main_menu");
    EXPECT_EQ(button_names(main_menu),
              (Names{"credits", "developer", "info", "love", "ltr_00", "lts", "privacy_policy"}));
    EXPECT_EQ(main_menu.back.does, BackKey::Does::Quits);
    for (const ButtonView& button : main_menu.buttons)
        EXPECT_FALSE(button.hold) << button.name;

    TestWindow ltr("ltr_01");
    const ScreenView ltr_01 = make_screen_view(ltr.stage, ltr.host);
    EXPECT_EQ(ltr_01.back.does, BackKey::Does::Returns);
    EXPECT_EQ(ltr_01.back.to, "ltr_00");
    // Without this the loop below would pass on a screen that has no buttons.
    ASSERT_FALSE(ltr_01.buttons.empty());
    for (const ButtonView& button : ltr_01.buttons)
        EXPECT_TRUE(button.hold) << button.name;
}

TEST(WindowScreenView, HoldProgressFollowsTheLoadersOwnSum) {
    TestWindow window("ltr_00");
    const host::ObjectId ltr_01 = window.stage.find_control(window.host, "ltr_01")->object;
    window.pointers.down(TestWindow::mouse, window.on("ltr_01"));
    // Fifteen frames of 1/60 s are 0.25 s, and a fraction of 0.5 there means the hold is full at
    // 0.5 s. The sum is built from rounded floats, so it is compared with a small tolerance.
    window.frames(15, 1.0F / 60.0F);
    const ScreenView view = make_screen_view(window.stage, window.host);
    for (const ButtonView& button : view.buttons) {
        SCOPED_TRACE(std::string(button.name));
        const HoldProgress hold = hold_progress(window.host, button);
        // Only the pressed button may report a hold; its neighbours on the same screen must not.
        EXPECT_EQ(hold.held, button.object == ltr_01);
        if (button.object == ltr_01) {
            EXPECT_NEAR(hold.fraction, 0.5F, 1e-5F);
        }
    }
    window.pointers.up(TestWindow::mouse, TestWindow::nowhere);
    window.frames(1);
    // The view made before the release is used again on purpose: the progress is read from the
    // host at each call and is not stored in the view.
    for (const ButtonView& button : view.buttons) {
        EXPECT_FALSE(hold_progress(window.host, button).held) << button.name;
        EXPECT_EQ(hold_progress(window.host, button).fraction, 0.0F) << button.name;
    }
}

// Builds bound content with a control that outlives its screen. On ltr_00, keeper is marked to be
// kept and holds towards ltr_02, one holds towards ltr_01, and two more objects give the screen
// both a back handler and an exit. ltr_01 has a tap button with a label and a back handler.
content::Content content_with_a_kept_control() {
    using content::Binding;
    using content::ComponentSpec;
    using content::ObjectSpec;
    // Makes a control that opens a screen by a hold. For screen ltr_01 the class is Loader_ltr_01
    // and its long click calls Load_ltr_01 on it; the list of tap bindings stays empty. An unset
    // keep leaves the choice unstated, which is not the same as false.
    auto hold = [](std::string name, std::string screen, std::optional<bool> keep) {
        const std::string cls = "Loader_" + screen;
        return ObjectSpec{std::move(name),
                          "",
                          {ComponentSpec{cls, std::vector<Binding>{{cls, "Load_" + screen}}, keep}},
                          {},
                          {}};
    };
    // Makes an object with a component but no bindings, as the back and exit handlers are known by
    // their class alone.
    auto handler = [](std::string name, std::string cls) {
        return ObjectSpec{
            std::move(name), "", {ComponentSpec{std::move(cls), std::nullopt, std::nullopt}}, {}, {}};
    };
    content::Content content;
    content.start = "ltr_00";
    content.screens["ltr_00"].objects = {hold("keeper", "ltr_02", true), hold("one", "ltr_01", std::nullopt),
                                 handler("back", "Back_to_main_menu"), handler("exit", "Exit")};
    content.screens["ltr_01"].objects = {ObjectSpec{"home",
                                            "Home",
                                            {ComponentSpec{"Loader_ltr_00", std::nullopt, std::nullopt}},
                                            {Binding{"Loader_ltr_00", "Load_ltr_00"}},
                                            {}},
                                 handler("back", "Back_to_ltr_00")};
    // Indexing the map adds an empty screen, so that the screen keeper leads to exists when the
    // content is bound.
    content.screens["ltr_02"];
    // Content built in code has not been through the reader, so it is bound here before a window
    // uses it.
    const std::vector<content::Diagnostic> errors = content::bind(content);
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().place.str() << ": " << errors.front().message;
    return content;
}

TEST(WindowScreenView, KeptControlsComeFirstOnTheNextScreen) {
    const content::Content content = content_with_a_kept_control();
    TestWindow window("ltr_00", content);
    const ScreenView first = make_screen_view(window.stage, window.host);
    EXPECT_EQ(button_names(first), (Names{"keeper", "one"}));
    // Exit and a back handler on one screen: the quit wins, so there is no back button.
    EXPECT_EQ(first.back.does, BackKey::Does::Quits);

    // Holding one, not keeper, changes the screen, so keeper is carried over without having been
    // touched.
    window.pointers.down(TestWindow::mouse, window.on("one"));
    window.frames(40);
    ASSERT_EQ(window.host.current_screen(), "ltr_01");
    const ScreenView next = make_screen_view(window.stage, window.host);
    // keeper comes from ltr_00 and stands before the new screen's own button, while one is gone
    // with the screen it belonged to.
    EXPECT_EQ(button_names(next), (Names{"keeper", "home"}));
    ASSERT_EQ(next.buttons.size(), 2U);
    EXPECT_TRUE(next.buttons[0].kept);
    // Being kept does not change how a control is used: it still opens by a hold.
    EXPECT_TRUE(next.buttons[0].hold);
    EXPECT_FALSE(next.buttons[1].kept);
    EXPECT_EQ(next.buttons[1].label, "Home");
    EXPECT_EQ(next.back.does, BackKey::Does::Returns);
    EXPECT_EQ(next.back.to, "ltr_00");
}

// The content has no info screen, so the back handler that names it leads nowhere and the back key
// does nothing. Of the two controls with the same class, site has a tap binding and gets a button
// marked as a link; idle has no binding and gets none.
TEST(WindowScreenView, LinksAreMarkedAndABackToAMissingScreenGoesNowhere) {
    const content::ReadResult read = content::read_content(R"({"start": "credits", "screens": {
        "credits": [{"name": "back", "components": [{"class": "Back_to_info"}]},
                    {"name": "site", "components": [{"class": "Loader_pellorin"}], "activate": ["Loader_pellorin.Load_pellorin"]},
                    {"name": "idle", "components": [{"class": "Loader_pellorin"}]}]}})");
    ASSERT_TRUE(read.content);
    TestWindow window("credits", *read.content);
    const ScreenView view = make_screen_view(window.stage, window.host);
    EXPECT_EQ(button_names(view), Names{"site"});
    EXPECT_TRUE(view.buttons.at(0).link);
    EXPECT_EQ(view.back.does, BackKey::Does::Nothing);
}

// Five controls cover the combinations: a hold only, a tap only, both, a hold with an empty list
// of calls, and nothing bound. The first three get buttons, and the hold mark follows the long
// click, whether or not there is a tap as well.
TEST(WindowScreenView, OnlyAControlThatAHoldOpensIsMarkedHold) {
    const content::ReadResult read = content::read_content(R"({"start": "ltr_00", "screens": {
        "ltr_00": [{"name": "held", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}]},
                   {"name": "tapped", "components": [{"class": "Loader_ltr_02"}], "activate": ["Loader_ltr_02.Load_ltr_02"]},
                   {"name": "both", "components": [{"class": "Loader_ltr_03", "onLongClick": ["Loader_ltr_03.Load_ltr_03"]}],
                    "activate": ["Loader_ltr_03.Load_ltr_03"]},
                   {"name": "empty", "components": [{"class": "Loader_ltr_05", "onLongClick": []}]},
                   {"name": "idle", "components": [{"class": "Loader_ltr_06"}]}],
        "ltr_01": [], "ltr_02": [], "ltr_03": [], "ltr_05": [], "ltr_06": []}})");
    ASSERT_TRUE(read.content);
    TestWindow window("ltr_00", *read.content);
    const ScreenView view = make_screen_view(window.stage, window.host);
    // A hold that calls nothing gets no button: pressed, it would do nothing.
    ASSERT_EQ(button_names(view), (Names{"held", "tapped", "both"}));
    const struct Row {
        const char* name;
        bool hold;
    } rows[] = {{"held", true}, {"tapped", false}, {"both", true}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(view.buttons[i].hold, rows[i].hold);
        // A button not marked hold fills no bar while pressed, since the hold leads nowhere.
        window.host.press(view.buttons[i].object);
        // One frame of 0.1 s is a fifth of the 0.5 s worked out for ltr_01 above, enough for the
        // bar to start but too short to open a screen and leave the view out of date.
        window.host.run_frame(0.1F);
        EXPECT_EQ(hold_progress(window.host, view.buttons[i]).held, rows[i].hold);
        // The button is let go and a frame is run, so no press is carried over into the next row.
        window.host.release(view.buttons[i].object);
        window.host.run_frame(0.1F);
    }
}

} // namespace
} // namespace app::window
