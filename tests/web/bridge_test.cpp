// The web app's bridge without a browser: the view it hands the page, ids that go stale with
// their screen, the hold progress of each frame, content and pictures that fail to load, the
// input rule, and when frames are due.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/web/bridge.hpp"


namespace app::web {
namespace {

// These tests drive a Bridge the way a page does: start or load content, look up a control's id by
// name, send it input, run a frame, then read the screen, view, holds or events back. Input is
// queued and takes effect in the next frame, so a frame stands between an input and the check of
// the screen it opens. Each test builds its own Bridge, so none depends on another. The pointer
// that named returns points into the page it was given, so that page must be kept in a variable
// while the pointer is used.
const view::ControlView* named(const PageView& page, std::string_view name, double* id = nullptr) {
    for (std::size_t i = 0; i < page.screen.controls.size(); ++i) {
        if (page.screen.controls[i].name != name) continue;
        // The ids run parallel to the controls, so one index serves both. On a miss the caller's
        // value stays as it was.
        if (id != nullptr) *id = page.ids[i];
        return &page.screen.controls[i];
    }
    return nullptr;
}

std::vector<std::string> lines(const std::vector<EventView>& events) {
    std::vector<std::string> out;
    for (const EventView& event : events) out.push_back(event.line);
    return out;
}

TEST(WebBridge, ViewIsTheScreenViewWithAnIdForEachControl) {
    Bridge bridge;
    EXPECT_TRUE(bridge.page_view().screen.controls.empty()) << "nothing before the start";
    ASSERT_TRUE(bridge.start("main_menu"));
    const PageView page = bridge.page_view();
    EXPECT_EQ(page.screen.title, "main_menu");
    // This has to stop the test on a mismatch, because named reads ids at a control's index and
    // would run past the end of a shorter list.
    ASSERT_EQ(page.ids.size(), page.screen.controls.size());
    double ltr_00 = 0;
    ASSERT_NE(named(page, "ltr_00", &ltr_00), nullptr);
    EXPECT_EQ(ltr_00, bridge.find("ltr_00"));
    EXPECT_EQ(page.screen.back.does, view::BackKey::Does::Quits);
    // The quit is asked for here and carried out by the frame below. After it the view offers
    // nothing for the back key, where it offered Quits before.
    bridge.back();
    bridge.frame(1.0F / 60.0F);
    EXPECT_TRUE(bridge.quit());
    EXPECT_EQ(bridge.page_view().screen.back.does, view::BackKey::Does::Nothing);
}

TEST(WebBridge, ViewVersionChangesWithTheScreenOnly) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("main_menu"));
    // The version is only compared for being equal or not; no test relies on its value or on how
    // far it moves.
    const std::uint64_t first = bridge.view_version();
    bridge.frame(1.0F / 60.0F);
    EXPECT_EQ(bridge.view_version(), first) << "an idle frame changes nothing";
    ASSERT_TRUE(bridge.tap(bridge.find("ltr_00")));
    bridge.frame(1.0F / 60.0F);
    ASSERT_EQ(bridge.screen(), "ltr_00");
    EXPECT_NE(bridge.view_version(), first);
}

TEST(WebBridge, IdOfAReplacedScreenReachesNothing) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("main_menu"));
    const double ltr_00 = bridge.find("ltr_00");
    // An id of 0 reaches no control, as the loop below checks, so a 0 here would leave the case of
    // a replaced screen untested.
    ASSERT_NE(ltr_00, 0);
    EXPECT_TRUE(bridge.tap(ltr_00));
    bridge.frame(1.0F / 60.0F);
    ASSERT_EQ(bridge.screen(), "ltr_00");
    // Ids are doubles, so values that were never ids can arrive too: zero, a negative, a fraction
    // and one beyond every 64-bit integer. Converting -1.0 to an unsigned type, or 1e300 to a
    // 64-bit integer, is undefined in C++, so such values must be refused before any conversion.
    for (const double stale : {ltr_00, 0.0, -1.0, 0.5, 1e300}) {
        SCOPED_TRACE(stale);
        EXPECT_FALSE(bridge.press(stale));
        EXPECT_FALSE(bridge.let_go(stale, true));
        EXPECT_FALSE(bridge.activate(stale));
        EXPECT_FALSE(bridge.tap(stale));
    }
    // A refused input must leave nothing queued; a waiting press would make the bridge busy.
    EXPECT_FALSE(bridge.busy());
}

TEST(WebBridge, HoldsGiveOnlyTheHeldControlsWithTheLoadersOwnSum) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("ltr_00"));
    EXPECT_FALSE(bridge.busy());
    EXPECT_TRUE(bridge.holds().empty());
    const double ltr_01 = bridge.find("ltr_01");
    ASSERT_TRUE(bridge.press(ltr_01));
    EXPECT_TRUE(bridge.busy()); // the press waits for a frame
    // The frame that delivers the press already counts towards the hold, so 15 frames give 15
    // steps: about 0.25 s of the 0.5 s hold, a progress of about one half.
    for (int i = 0; i < 15; ++i) bridge.frame(1.0F / 60.0F);
    const std::vector<HeldControl> held = bridge.holds();
    ASSERT_EQ(held.size(), 1U);
    EXPECT_EQ(held[0].id, ltr_01);
    // The same float steps are added one by one because the check below is exact. Rounding at each
    // addition can end on another float than 15 * (1.0F / 60.0F) would.
    float sum = 0.0F;
    for (int i = 0; i < 15; ++i) sum += 1.0F / 60.0F;
    EXPECT_EQ(held[0].progress, sum / 0.5F);
    EXPECT_TRUE(bridge.busy());
    // The release too waits for a frame; only after it are the holds empty and the bridge idle.
    ASSERT_TRUE(bridge.release(ltr_01));
    bridge.frame(1.0F / 60.0F);
    EXPECT_FALSE(bridge.busy());
    EXPECT_TRUE(bridge.holds().empty());
}

TEST(WebBridge, LetGoAfterTheHoldFiredDoesNotTap) {
    Bridge bridge;
    // One control carries both effects: a long press opens ltr_02 and a tap opens info. A tap that
    // wrongly follows the hold therefore shows as the wrong screen. The dontDestroy flag keeps the
    // control alive across the change, so its id still reaches something when the finger lifts.
    ASSERT_TRUE(bridge.load(R"({"start": "ltr_00", "screens": {
        "ltr_00": [{"name": "both", "components": [{"class": "Loader_ltr_02", "dontDestroy": true,
                                                    "onLongClick": ["Loader_ltr_02.Load_ltr_02"]},
                                                   {"class": "Loader_info"}],
                    "activate": ["Loader_info.Load_info"]}],
        "ltr_02": [], "info": []}})", "both.json").empty());
    ASSERT_TRUE(bridge.start(""));
    const double both = bridge.find("both");
    ASSERT_TRUE(bridge.press(both));
    // 36 frames come to about 0.6 s, enough for the hold to fire while the press is still down.
    for (int i = 0; i < 36; ++i) bridge.frame(1.0F / 60.0F);
    ASSERT_EQ(bridge.screen(), "ltr_02");
    // The kept control is still under the finger, with the same id.
    EXPECT_EQ(bridge.find("both"), both);
    // The true asks for a tap with the release. It is refused because the hold has used up this
    // press, and the frame after it would let a tap queued by mistake open info.
    EXPECT_FALSE(bridge.let_go(both, true));
    bridge.frame(1.0F / 60.0F);
    EXPECT_EQ(bridge.screen(), "ltr_02");
    // A tap of it now is a tap.
    ASSERT_TRUE(bridge.press(both));
    // One frame is far short of a hold, so this press ends as a tap.
    bridge.frame(1.0F / 60.0F);
    EXPECT_TRUE(bridge.let_go(both, true));
    bridge.frame(1.0F / 60.0F);
    EXPECT_EQ(bridge.screen(), "info");
}

TEST(WebBridge, PressesJustAfterAScreenChangeAreNotTaken) {
    Bridge bridge;
    ASSERT_TRUE(bridge.start("main_menu"));
    bridge.screen_shown(20.0);
    EXPECT_TRUE(bridge.may_press(25.0)) << "the first screen follows none";
    bridge.screen_shown(1000.25);
    // A time before the change is refused as well. The next two lines bracket the end of the
    // guard: 1349.5 is 349.25 after the change and still refused, 1350.5 is 350.25 after it and
    // taken.
    EXPECT_FALSE(bridge.may_press(999.0));
    EXPECT_FALSE(bridge.may_press(1349.5));
    EXPECT_TRUE(bridge.may_press(1350.5));
    // A new run starts unguarded.
    ASSERT_TRUE(bridge.start("main_menu"));
    // This press comes only 1 after the screen is shown, so it would be refused if start had kept
    // the screen of the former run as the one before.
    bridge.screen_shown(1400.0);
    EXPECT_TRUE(bridge.may_press(1401.0));
}

TEST(WebBridge, EventsAreTheTraceOfScreensPlayAndAreTakenOnce) {
    Bridge bridge;
    // An empty name starts the screen that the content itself names as its start, here main_menu.
    ASSERT_TRUE(bridge.start(""));
    const double ltr_00 = bridge.find("ltr_00");
    // Press, release and activate are sent one by one and all wait for the same frame. Together
    // they open ltr_00 once, and the trace puts both the opening and the new screen in frame 1,
    // after the start in frame 0.
    bridge.press(ltr_00);
    bridge.release(ltr_00);
    bridge.activate(ltr_00);
    bridge.frame(1.0F / 60.0F);
    EXPECT_EQ(lines(bridge.take_events()),
              (std::vector<std::string>{"0 screen main_menu", "1 open ltr_00", "1 screen ltr_00"}));
    EXPECT_TRUE(bridge.take_events().empty());
    // A negative frame time is reported as one event of its own kind.
    bridge.frame(-1.0F);
    const std::vector<EventView> bad = bridge.take_events();
    ASSERT_EQ(bad.size(), 1U);
    EXPECT_EQ(bad[0].kind, "bad-frame-time");
}

TEST(WebBridge, ContentWithErrorsGivesWhatCheckPrintsAndLoadsNothing) {
    Bridge bridge;
    // The run starts on a screen other than main_menu, so that a restart by the failed load could
    // not pass for the old run going on.
    ASSERT_TRUE(bridge.start("ltr_00"));
    const std::vector<std::string> errors =
        bridge.load(R"({"start": "nowhere", "screens": {"main_menu": [{"name": "x", "colour": 1}]}})", "bad.json");
    // At least one error and the closing summary are needed. This also keeps size() - 1 below from
    // wrapping round on an empty list.
    ASSERT_GE(errors.size(), 2U);
    for (std::size_t i = 0; i + 1 < errors.size(); ++i) EXPECT_TRUE(errors[i].starts_with("bad.json: ")) << errors[i];
    // The last line counts the lines before it: three lines in all would end with "2 errors, 0
    // warnings".
    EXPECT_EQ(errors.back(), "bad.json: " + std::to_string(errors.size() - 1) + " errors, 0 warnings");
    // The run goes on, on the content it had.
    EXPECT_EQ(bridge.screen(), "ltr_00");
    EXPECT_NE(bridge.find("ltr_01"), 0);
    EXPECT_FALSE(bridge.start("nowhere"));
}

/// A grey PNG of 30 x 20 pixels (ImageMagick: convert -size 30x20 xc:grey -strip).
std::string grey_png() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x14, 0x08, 0x00, 0x00, 0x00, 0x00, 0xBF, 0xC0, 0xD2,
        0x18, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x28, 0xCF, 0x63, 0x6C, 0x60, 0xC0, 0x07,
        0x98, 0x18, 0x46, 0xA5, 0x47, 0xA5, 0xA9, 0x24, 0x0D, 0x00, 0x68, 0x6B, 0x00, 0xA8, 0xE9, 0xF4,
        0xEC, 0x49, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
    };
    // The length is passed because the data holds zero bytes, at the first of which a string built
    // from the pointer alone would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(WebBridge, PicturesAreCheckedAsScreensCheckChecksThem) {
    const std::string document = R"({"start": "main_menu", "screens": {"main_menu": {"title": "Welcome", "objects": [
        {"name": "logo", "picture": "pictures/logo.png", "alt": "The logo"},
        {"name": "again", "picture": "pictures/logo.png", "alt": "Once more"},
        {"name": "away", "picture": "../away.png", "alt": "Outside"}]}}})";
    // What the page fetches: each path once, none that leads out of the content's folder.
    EXPECT_EQ(Bridge::picture_paths(document), std::vector<std::string>{"pictures/logo.png"});
    // A document that cannot be read gives no paths, and its errors are left for load to tell.
    EXPECT_TRUE(Bridge::picture_paths("{").empty());

    Bridge bridge;
    // Pictures must be given before the load that uses them. No bytes and a reason stand for a
    // fetch that failed, and the reason ends up in the error text.
    bridge.give_picture("pictures/logo.png", content::PictureBytes{std::nullopt, "cannot be read: HTTP 404"});
    const std::vector<std::string> errors = bridge.load(document, "site/welcome.json");
    // Each object that names the picture is an error at its place, as `screens check` says it.
    ASSERT_EQ(errors.size(), 4U);
    for (const std::size_t i : {0U, 1U}) {
        EXPECT_NE(errors[i].find("'pictures/logo.png' (site/pictures/logo.png) cannot be read: HTTP 404"), std::string::npos) << errors[i];
    }
    EXPECT_NE(errors[2].find("'../away.png'"), std::string::npos) << errors[2];
    EXPECT_EQ(errors[3], "site/welcome.json: 3 errors, 0 warnings");
    // Given pictures go with the load that took them.
    EXPECT_NE(bridge.load(document, "site/welcome.json").front().find("was not fetched"), std::string::npos);
}

TEST(WebBridge, LoadedPicturesGiveTheirSizeToTheView) {
    const std::string document = R"({"start": "main_menu", "screens": {"main_menu": {"title": "Welcome", "objects": [
        {"name": "hello", "text": "Hello"},
        {"name": "logo", "picture": "icon.png", "alt": "The logo"}]}}})";
    Bridge bridge;
    ASSERT_EQ(Bridge::picture_paths(document), std::vector<std::string>{"icon.png"});
    bridge.give_picture("icon.png", content::PictureBytes{grey_png(), {}});
    // A picture that the content does not name is no error.
    bridge.give_picture("not-named.png", content::PictureBytes{grey_png(), {}});
    const std::vector<std::string> errors = bridge.load(document, "welcome.json");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(bridge.start(""));
    const PageView page = bridge.page_view();
    EXPECT_EQ(page.screen.title, "Welcome");
    ASSERT_EQ(page.screen.items.size(), 2U);
    EXPECT_EQ(page.screen.items[0].text, "Hello");
    const view::PictureView& picture = page.screen.items[1].picture;
    EXPECT_EQ(picture.path, "icon.png");
    EXPECT_EQ(picture.alt, "The logo");
    // The document states no size, so 30 x 20 can only come from the picture's bytes.
    EXPECT_EQ(picture.width, 30U);
    EXPECT_EQ(picture.height, 20U);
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
    // Loading only puts the content in place; the run begins with start.
    EXPECT_FALSE(bridge.started());
    ASSERT_TRUE(bridge.start(""));
    EXPECT_EQ(bridge.screen(), "love");
    // A hold loader whose hold the content bound to nothing is no hold control: holding it does
    // nothing, and bound through 'activate' alone a tap opens its screen.
    const PageView love = bridge.page_view();
    EXPECT_EQ(named(love, "idle"), nullptr);
    const view::ControlView* tapped = named(love, "tapped");
    ASSERT_NE(tapped, nullptr);
    EXPECT_FALSE(tapped->hold);
    EXPECT_EQ(tapped->tap, (view::Effect{view::Effect::Kind::Opens, "ltr_01"}));
    bridge.activate(bridge.find("nato"));
    // A frame of no length is enough to carry out a queued activate.
    bridge.frame(0.0F);
    ASSERT_EQ(bridge.screen(), "love_nato");
    const PageView page = bridge.page_view();
    // The new screen's own object "back" is not among the controls. It shows as the view's back
    // key instead, which leaves the kept control alone in the list.
    ASSERT_EQ(page.screen.controls.size(), 1U);
    EXPECT_EQ(page.screen.controls[0].name, "nato");
    EXPECT_TRUE(page.screen.controls[0].kept);
    EXPECT_EQ(page.screen.controls[0].label, "Лю́бовь ❤");
    EXPECT_EQ(page.screen.back.does, view::BackKey::Does::Returns);
    EXPECT_EQ(page.screen.back.to, "love");
}

} // namespace
} // namespace app::web
