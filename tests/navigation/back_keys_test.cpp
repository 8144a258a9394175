// Back-key handlers and Exit: one request in the frame of the release, and only then.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "host/runtime.hpp"
#include "navigation/loaders.hpp"
#include "tests/support/fixture.hpp"

namespace screens_test {
namespace {

using host::EventKind;
using host::Runtime;
using Lines = std::vector<std::string>;
namespace nav = navigation;

// Follows a release of the back key from the handlers' steps to the events they leave in the
// runtime's record. Each screen puts its handlers on a single object and adds a Counter after
// them, whose life marks that one building of the screen. A test starts the screen it needs,
// releases the key between frames and runs a frame; the handlers make their requests in that
// frame, and its end settles which one counts. Trace lines begin with the frame number, so the
// expected lists fix both moment and order.
class BackKey : public ::testing::Test {
protected:
    // The comma fold adds the handlers from left to right, and they step in that order: credits
    // asks for main_menu before it quits, developer the other way round. With an empty pack, as
    // for privacy_policy, the fold does nothing and the Counter stands alone.
    template <class... Handlers> void screen(const std::string& name) {
        screens.add(name, [](Runtime& rt) {
            const host::ObjectId object = rt.create_object("handlers");
            (rt.add_component<Handlers>(object), ...);
            rt.add_component<Counter>(object);
        });
    }
    void SetUp() override {
        // ltr_01 and main_menu lead to each other, so a release that survived the replacement
        // would show as a jump back. info leads to itself, and love to info and itself.
        screen<nav::Back_to_main_menu>("ltr_01");
        screen<nav::Back_to_ltr_01>("main_menu");
        screen<nav::Back_to_info>("info");
        screen<nav::Back_to_info, nav::Back_to_love>("love");
        screen<nav::Back_to_main_menu, nav::Exit>("credits");
        screen<nav::Exit, nav::Back_to_main_menu>("developer");
        screen<nav::Exit>("lts");
        screen<>("privacy_policy");
    }
    void release_back_key() { runtime.release_key("escape"); }
    // Searches the open screen at each call, so a Ref taken before a replacement and one taken
    // after it mean different counters.
    host::Ref<Counter> counter() const {
        return component_on<Counter>(runtime, find_object(runtime, "handlers"));
    }

    FixtureScreens screens;
    Runtime runtime{&screens};
};

TEST_F(BackKey, RequestComesInTheFrameOfTheReleaseAndOnlyThen) {
    ASSERT_TRUE(runtime.start("ltr_01"));
    run_frames(runtime, 5, 0.1F);
    EXPECT_EQ(count_of(runtime, EventKind::Open), 0U) << "no release, no request";
    release_back_key();
    // The release by itself requests nothing; that waits for the handler's step in the next frame.
    EXPECT_EQ(count_of(runtime, EventKind::Open), 0U);
    runtime.run_frame(0.1F);
    // Five frames have passed, so the release is handled in frame 6, and both the request and the
    // replacement bear that number.
    EXPECT_EQ(trace(runtime), (Lines{"0 screen ltr_01", "6 open main_menu", "6 screen main_menu"}));

    // main_menu carries Back_to_ltr_01: the release must not reach it in its first frame.
    run_frames(runtime, 5, 0.1F);
    EXPECT_EQ(runtime.current_screen(), "main_menu");
    EXPECT_EQ(count_of(runtime, EventKind::Open), 1U);
}

TEST_F(BackKey, OtherKeysAndOtherSpellingsDoNothing) {
    ASSERT_TRUE(runtime.start("ltr_01"));
    // Near misses in case and spacing, other names and an empty text: the key must match "escape"
    // exactly.
    for (const char* key : {"Escape", "ESCAPE", "escape ", "AC Back", "back", ""})
        runtime.release_key(key);
    run_frames(runtime, 3, 0.1F);
    EXPECT_EQ(count_of(runtime, EventKind::Open), 0U);
}

TEST_F(BackKey, ScreenWithoutHandlersIgnoresTheBackKey) {
    ASSERT_TRUE(runtime.start("privacy_policy"));
    release_back_key();
    run_frames(runtime, 2, 0.1F);
    EXPECT_EQ(trace(runtime), Lines{"0 screen privacy_policy"});
}

TEST_F(BackKey, TwoHandlersOnOneScreenMakeTwoRequestsInStepOrder) {
    ASSERT_TRUE(runtime.start("love"));
    release_back_key();
    runtime.run_frame(0.1F);
    // Back_to_info was added first, so its request is carried out, while the one for love is
    // merely recorded.
    EXPECT_EQ(trace(runtime), (Lines{"0 screen love", "1 open info", "1 open love", "1 screen info"}));
}

TEST_F(BackKey, HandlerWhoseTargetIsItsOwnScreenMakesTheScreenAnew) {
    ASSERT_TRUE(runtime.start("info"));
    const auto before = counter();
    release_back_key();
    runtime.run_frame(0.1F);
    EXPECT_EQ(runtime.current_screen(), "info");
    EXPECT_EQ(screens.builds("info"), 2);
    EXPECT_FALSE(runtime.is_live(before));
    EXPECT_TRUE(runtime.is_live(counter()));
    run_frames(runtime, 3, 0.1F);
    EXPECT_EQ(count_of(runtime, EventKind::Open), 1U) << "the release does not carry into the new screen";
}

TEST_F(BackKey, HandlerAndExitOnOneScreenEachActAndTheQuitWins) {
    for (const auto& [screen, expected] :
         {std::pair{"credits", Lines{"0 screen credits", "1 open main_menu", "1 quit", "1 log info Quit"}},
          std::pair{"developer",
                    Lines{"0 screen developer", "1 quit", "1 log info Quit", "1 open main_menu"}}}) {
        SCOPED_TRACE(screen);
        // A runtime for each round, so each trace begins at frame 0 and the quit of the first
        // round does not carry over.
        Runtime rt(&screens);
        ASSERT_TRUE(rt.start(screen));
        rt.release_key("escape");
        rt.run_frame(0.1F);
        EXPECT_EQ(trace(rt), expected);
        EXPECT_TRUE(rt.quit_requested());
        EXPECT_EQ(rt.current_screen(), screen) << "no screen is built for an app that is leaving";
    }
}

TEST_F(BackKey, ExitAsksToQuitThenLogsQuitAtTheInformationalLevelInOneStep) {
    ASSERT_TRUE(runtime.start("lts"));
    run_frames(runtime, 3, 0.1F);
    EXPECT_FALSE(runtime.quit_requested());
    release_back_key();
    runtime.run_frame(0.1F);
    EXPECT_TRUE(runtime.quit_requested());
    const auto& record = runtime.record();
    // Stops the test here if entries are missing, because the lines below index up to 2. Entry 0
    // is the screen event of the start.
    ASSERT_EQ(record.size(), 3U);
    EXPECT_EQ(record[1].kind, EventKind::Quit);
    EXPECT_EQ(record[2].kind, EventKind::Log);
    EXPECT_EQ(record[2].level, host::LogLevel::Info);
    EXPECT_EQ(record[2].text, "Quit");
    // Three frames ran before the release, so the quit and its log both belong to frame 4.
    EXPECT_EQ(record[1].frame, 4U);
    EXPECT_EQ(record[2].frame, 4U);
    EXPECT_EQ(count_of(runtime, EventKind::Open), 0U) << "Exit never opens a screen";
}

} // namespace
} // namespace screens_test
