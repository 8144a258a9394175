// The web app's bridge without a browser: what it tells the page about controls and the back
// key, ids that go stale with their screen, content that fails to load, and when frames are due.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/web/bridge.hpp"
#include "links/link_settings.hpp"

namespace app::web {
namespace {

const ControlView* named(const std::vector<ControlView>& controls, std::string_view name) {
    const auto it = std::find_if(controls.begin(), controls.end(), [&](const ControlView& c) { return c.name == name; });
    return it == controls.end() ? nullptr : &*it;
}

std::vector<std::string> lines(const std::vector<EventView>& events) {
    std::vector<std::string> out;
    for (const EventView& event : events) out.push_back(event.line);
    return out;
}

TEST(WebBridge, EachControlSaysWhatItDoesAndWhere) {
    struct Row {
        std::string_view screen;
        std::string_view control;
        ControlKind kind;
        std::string_view target;
    };
    const Row rows[] = {
        {"main_menu", "ltr_00", ControlKind::Tap, "ltr_00"},
        {"main_menu", "exit", ControlKind::Quit, ""},
        {"ltr_00", "ltr_01", ControlKind::Hold, "ltr_01"},
        {"ltr_00", "back", ControlKind::Back, "main_menu"},
        {"developer", "devemail", ControlKind::Link, links::settings::devemail},
        {"credits", "pellorin", ControlKind::Link, links::settings::pellorin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " " + std::string(row.control));
        Bridge bridge;
        ASSERT_TRUE(bridge.start(row.screen));
        const std::vector<ControlView> controls = bridge.controls();
        const ControlView* control = named(controls, row.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind, row.kind);
        EXPECT_EQ(control->target, row.target);
        EXPECT_EQ(control->label, row.control);
        EXPECT_FALSE(control->kept);
    }
}

TEST(WebBridge, BackViewIsWhatTheBackKeyDoes) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("ltr_01_00_05"));
    EXPECT_EQ(bridge.back_view().kind, ControlKind::Back);
    EXPECT_EQ(bridge.back_view().target, "ltr_01");
    ASSERT_TRUE(bridge.start("main_menu"));
    EXPECT_EQ(bridge.back_view().kind, ControlKind::Quit);
    bridge.back();
    bridge.frame(1.0F / 60.0F);
    EXPECT_TRUE(bridge.quit());
    EXPECT_EQ(bridge.back_view().kind, ControlKind::None);
}

TEST(WebBridge, IdOfAReplacedScreenReachesNothing) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("main_menu"));
    const double ltr_00 = bridge.find("ltr_00");
    ASSERT_NE(ltr_00, 0);
    EXPECT_TRUE(bridge.tap(ltr_00));
    bridge.frame(1.0F / 60.0F);
    ASSERT_EQ(bridge.screen(), "ltr_00");
    for (const double stale : {ltr_00, 0.0, -1.0, 0.5, 1e300}) {
        SCOPED_TRACE(stale);
        EXPECT_FALSE(bridge.press(stale));
        EXPECT_FALSE(bridge.activate(stale));
        EXPECT_FALSE(bridge.tap(stale));
    }
    EXPECT_FALSE(bridge.busy());
}

TEST(WebBridge, HoldProgressIsTheLoadersOwnSumAndKeepsFramesComing) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("ltr_00"));
    EXPECT_FALSE(bridge.busy());
    const double ltr_01 = bridge.find("ltr_01");
    ASSERT_TRUE(bridge.press(ltr_01));
    EXPECT_TRUE(bridge.busy()); // the press waits for a frame
    for (int i = 0; i < 15; ++i) bridge.frame(1.0F / 60.0F);
    const std::vector<ControlView> controls = bridge.controls();
    const ControlView* held = named(controls, "ltr_01");
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->held);
    float sum = 0.0F;
    for (int i = 0; i < 15; ++i) sum += 1.0F / 60.0F;
    EXPECT_EQ(held->progress, sum / 0.5F);
    EXPECT_TRUE(bridge.busy());
    ASSERT_TRUE(bridge.release(ltr_01));
    bridge.frame(1.0F / 60.0F);
    EXPECT_FALSE(bridge.busy());
    EXPECT_FALSE(named(bridge.controls(), "ltr_01")->held);
}

TEST(WebBridge, EventsAreTheTraceOfScreensPlayAndAreTakenOnce) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start(""));
    const double ltr_00 = bridge.find("ltr_00");
    bridge.press(ltr_00);
    bridge.release(ltr_00);
    bridge.activate(ltr_00);
    bridge.frame(1.0F / 60.0F);
    EXPECT_EQ(lines(bridge.take_events()),
              (std::vector<std::string>{"0 screen main_menu", "1 open ltr_00", "1 screen ltr_00"}));
    EXPECT_TRUE(bridge.take_events().empty());
    bridge.frame(-1.0F);
    const std::vector<EventView> bad = bridge.take_events();
    ASSERT_EQ(bad.size(), 1U);
    EXPECT_EQ(bad[0].kind, "bad-frame-time");
}

TEST(WebBridge, ContentWithErrorsGivesWhatCheckPrintsAndLoadsNothing) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("ltr_00"));
    const std::vector<std::string> errors =
        bridge.load(R"({"start": "nowhere", "screens": {"main_menu": [{"name": "x", "colour": 1}]}})", "bad.json");
    ASSERT_GE(errors.size(), 2U);
    for (std::size_t i = 0; i + 1 < errors.size(); ++i) EXPECT_TRUE(errors[i].starts_with("bad.json: ")) << errors[i];
    EXPECT_EQ(errors.back(), "bad.json: " + std::to_string(errors.size() - 1) + " errors, 0 warnings");
    // The run goes on, on the content it had.
    EXPECT_EQ(bridge.screen(), "ltr_00");
    EXPECT_NE(bridge.find("ltr_01"), 0);
    EXPECT_FALSE(bridge.start("nowhere"));
}

TEST(WebBridge, LoadedContentReplacesTheBuiltInOneAndKeptControlsComeFirst) {
    Bridge bridge;
    const std::vector<std::string> errors = bridge.load(R"({"start": "love", "screens": {
        "love": [{"name": "nato", "label": "Лю́бовь ❤", "components": [{"class": "Loader_love_nato", "dontDestroy": true}],
                  "activate": ["Loader_love_nato.Load_love_nato"]},
                 {"name": "exit", "components": [{"class": "Exit"}]},
                 {"name": "idle", "components": [{"class": "Loader_ltr_01"}]},
                 {"name": "tapped", "components": [{"class": "Loader_ltr_01"}], "activate": ["Loader_ltr_01.Load_ltr_01"]}],
        "love_nato": [{"name": "back", "components": [{"class": "Back_to_love"}]}]}})",
                                                        "kept.json");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(bridge.started());
    ASSERT_TRUE(bridge.start(""));
    EXPECT_EQ(bridge.screen(), "love");
    // A hold loader whose hold the content bound to nothing is no hold control: holding it does
    // nothing, and bound through 'activate' alone a tap opens its screen.
    const std::vector<ControlView> love = bridge.controls();
    const ControlView* idle = named(love, "idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->kind, ControlKind::None);
    const ControlView* tapped = named(love, "tapped");
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped->kind, ControlKind::Tap);
    EXPECT_EQ(tapped->target, "ltr_01");
    bridge.activate(bridge.find("nato"));
    bridge.frame(0.0F);
    ASSERT_EQ(bridge.screen(), "love_nato");
    const std::vector<ControlView> controls = bridge.controls();
    ASSERT_EQ(controls.size(), 2U);
    EXPECT_EQ(controls[0].name, "nato");
    EXPECT_TRUE(controls[0].kept);
    EXPECT_EQ(controls[0].label, "Лю́бовь ❤");
    EXPECT_EQ(bridge.back_view().target, "love");
}

} // namespace
} // namespace app::web
