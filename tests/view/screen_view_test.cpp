// The view of the open screen: which objects get buttons and what a tap and a hold on each do,
// the items in content order with their material, hold progress, kept objects and what the
// back key does.
#include "tests/view/view_fixture.hpp"

#include "links/link_settings.hpp"

namespace view {
namespace {

using testing::Names;
using testing::TestScreen;

// Keeps the order of `view.controls`, so comparing the result with a Names list checks order and
// count as well as which buttons exist: one button too many fails the test.
Names control_names(const ScreenView& view) {
    Names names;
    for (const ControlView& control : view.controls) names.emplace_back(control.name);
    return names;
}

// Gives the first control of that name, or null when the view has none. The pointer leads into
// `view`, so the view has to be kept in a variable for as long as the result is used.
const ControlView* named(const ScreenView& view, std::string_view name) {
    for (const ControlView& control : view.controls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

TEST(ScreenView, BackHandlersAndExitGetNoButtonButSayWhatTheBackKeyDoes) {
    TestScreen menu("main_menu");
    const ScreenView main_menu = menu.view();
    EXPECT_EQ(main_menu.title, "main_menu");
    EXPECT_EQ(control_names(main_menu),
              (Names{"credits", "developer", "info", "love", "ltr_00", "lts", "privacy_policy"}));
    EXPECT_EQ(main_menu.back.does, BackKey::Does::Quits);
    for (const ControlView& control : main_menu.controls) EXPECT_FALSE(control.hold) << control.name;
    // Without material every item is a control, in the same order.
    ASSERT_EQ(main_menu.items.size(), main_menu.controls.size());
    // An item does not hold its control but the index of it in `view.controls`. With no texts,
    // pictures or headings in between, item i points at control i.
    for (std::size_t i = 0; i < main_menu.items.size(); ++i) {
        EXPECT_EQ(main_menu.items[i].kind, Item::Kind::Control);
        EXPECT_EQ(main_menu.items[i].control, i);
    }

    TestScreen ltr("ltr_01");
    const ScreenView ltr_01 = ltr.view();
    EXPECT_EQ(ltr_01.back.does, BackKey::Does::Returns);
    // `to` is the name of the screen and `title` is what it is called on the page. They are equal
    // here; KeptControlsComeFirstOnTheNextScreen has a titled screen that tells them apart.
    EXPECT_EQ(ltr_01.back.to, "ltr_00");
    EXPECT_EQ(ltr_01.back.title, "ltr_00");
    ASSERT_FALSE(ltr_01.controls.empty());
    // The check above that there are controls matters: over an empty list this loop would pass
    // without testing anything.
    for (const ControlView& control : ltr_01.controls) EXPECT_TRUE(control.hold) << control.name;
}

TEST(ScreenView, EachControlSaysWhatATapAndAHoldDo) {
    // Three ways to combine a tap and a hold: `tapped` has only an `activate` call, `both` opens
    // one screen on a hold and another on a tap, and the hold of `held_link` calls the link loader
    // that sits beside its hold loader.
    const content::Content content = testing::read(R"({"start": "love", "screens": {
        "love": [{"name": "tapped", "components": [{"class": "Loader_ltr_01"}], "activate": ["Loader_ltr_01.Load_ltr_01"]},
                 {"name": "both", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]},
                                                 {"class": "Loader_info"}],
                  "activate": ["Loader_info.Load_info"]},
                 {"name": "held_link", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_pellorin.Load_pellorin"]},
                                                      {"class": "Loader_pellorin"}]}],
        "ltr_01": [], "info": []}})");
    // What one control should report. An empty Effect means that the gesture does nothing, and
    // `does` is the phrase that what_it_does gives for the control.
    struct Row {
        std::string_view screen;
        std::string_view control;
        Effect tap;
        bool hold;
        Effect held;
        std::string_view does;
    };
    using Kind = Effect::Kind;
    // When a control has a hold, the phrase speaks of the hold: `both` also opens info on a tap,
    // yet reads "hold to open". A held link reads the same as a held screen, while tapped links
    // have phrases of their own for mail and browser.
    const Row rows[] = {
        {"main_menu", "ltr_00", {Kind::Opens, "ltr_00"}, false, {}, "tap to open"},
        {"ltr_00", "ltr_01", {}, true, {Kind::Opens, "ltr_01"}, "hold to open"},
        {"developer", "devemail", {Kind::Link, links::settings::devemail}, false, {}, "tap to write an e-mail"},
        {"credits", "pellorin", {Kind::Link, links::settings::pellorin}, false, {}, "tap to open in the browser"},
        // A hold loader bound through `activate` alone opens on a tap, and its hold calls nothing.
        {"love", "tapped", {Kind::Opens, "ltr_01"}, false, {}, "tap to open"},
        {"love", "both", {Kind::Opens, "info"}, true, {Kind::Opens, "ltr_01"}, "hold to open"},
        {"love", "held_link", {}, true, {Kind::Link, links::settings::pellorin}, "hold to open"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " " + std::string(row.control));
        // The screen's name picks the content: rows on `love` use the JSON above and the others
        // the default content. A new row on `love` is therefore checked against those three
        // objects alone.
        TestScreen screen(row.screen, row.screen == "love" ? content : content::default_content());
        const ScreenView view = screen.view();
        const ControlView* control = named(view, row.control);
        // Needed before the pointer is used below. A failed ASSERT leaves the whole test, not just
        // this row, so the rows after it are not checked.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->tap, row.tap);
        EXPECT_EQ(control->hold, row.hold);
        EXPECT_EQ(control->held, row.held);
        EXPECT_EQ(what_it_does(*control), row.does);
        EXPECT_EQ(control->label, row.control);
        EXPECT_FALSE(control->kept);
    }
}

TEST(ScreenView, OnlyAControlThatAHoldOpensIsMarkedHold) {
    // The last two objects have a hold loader that leads nowhere, written in two ways: `empty`
    // lists no calls for the hold, and `idle` leaves the list out. `both` calls the same loader
    // for tap and hold, and the hold still marks it.
    const content::Content content = testing::read(R"({"start": "ltr_00", "screens": {
        "ltr_00": [{"name": "held", "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}]},
                   {"name": "tapped", "components": [{"class": "Loader_ltr_02"}], "activate": ["Loader_ltr_02.Load_ltr_02"]},
                   {"name": "both", "components": [{"class": "Loader_ltr_03", "onLongClick": ["Loader_ltr_03.Load_ltr_03"]}],
                    "activate": ["Loader_ltr_03.Load_ltr_03"]},
                   {"name": "empty", "components": [{"class": "Loader_ltr_05", "onLongClick": []}]},
                   {"name": "idle", "components": [{"class": "Loader_ltr_06"}]}],
        "ltr_01": [], "ltr_02": [], "ltr_03": [], "ltr_05": [], "ltr_06": []}})");
    TestScreen screen("ltr_00", content);
    const ScreenView view = screen.view();
    // A hold that calls nothing gets no button: pressed, it would do nothing.
    ASSERT_EQ(control_names(view), (Names{"held", "tapped", "both"}));
    // Matched to the controls by index, which is sound only because the names and their order were
    // asserted just before.
    const struct Row {
        const char* name;
        bool hold;
    } rows[] = {{"held", true}, {"tapped", false}, {"both", true}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(view.controls[i].hold, rows[i].hold);
        // A button not marked hold fills no bar while pressed, since the hold leads nowhere.
        screen.host.press(view.controls[i].object);
        // 0.1 s is well short of the 0.5 s hold time, so the hold is under way but has not fired,
        // and the screen with its objects stays open for the next round.
        screen.host.run_frame(0.1F);
        // The view was taken before anything was pressed, so the progress has to come from the
        // host's present state; the control only says whose progress is wanted.
        EXPECT_EQ(hold_progress(screen.host, view.controls[i]).held, rows[i].hold);
        // Let go and run a frame before the next round, so that each control is pressed with no
        // other one still down.
        screen.host.release(view.controls[i].object);
        screen.host.run_frame(0.1F);
    }
}

TEST(ScreenView, HoldProgressFollowsTheLoadersOwnSum) {
    TestScreen screen("ltr_00");
    const host::ObjectId ltr_01 = screen.control("ltr_01");
    screen.presses.press(ltr_01);
    // 15 frames of 1/60 s make about 0.25 s, half of the hold time: far enough for a fraction near
    // 0.5, and well before the 30 frames at which the hold fires.
    screen.frames(15, 1.0F / 60.0F);
    const ScreenView view = screen.view();
    // Adds the frame times one by one in float, as the loader does. The fraction is compared
    // exactly below, and 0.25F written out could differ from this sum in its last bits.
    float sum = 0.0F;
    for (int i = 0; i < 15; ++i) sum += 1.0F / 60.0F;
    for (const ControlView& control : view.controls) {
        SCOPED_TRACE(std::string(control.name));
        const HoldProgress hold = hold_progress(screen.host, control);
        EXPECT_EQ(hold.held, control.object == ltr_01);
        if (control.object == ltr_01) {
            EXPECT_EQ(hold.fraction, sum / 0.5F);
        }
    }
    (void)screen.presses.release(ltr_01, false);
    // The release was given as not over the control, so it does not tap and ltr_00 stays open.
    // After one more frame the same view must show no progress on any control.
    screen.frames(1);
    for (const ControlView& control : view.controls) {
        EXPECT_FALSE(hold_progress(screen.host, control).held) << control.name;
        EXPECT_EQ(hold_progress(screen.host, control).fraction, 0.0F) << control.name;
    }
}

content::Content content_with_a_kept_control() {
    using content::Binding;
    using content::ComponentSpec;
    using content::ObjectSpec;
    // Builds an object whose hold opens `screen`: for "ltr_02" the class is Loader_ltr_02 and the
    // call Load_ltr_02. `keep` decides whether the object stays when the screen changes.
    auto hold = [](std::string name, std::string screen, bool keep) {
        const std::string cls = "Loader_" + screen;
        return ObjectSpec{std::move(name), "", {ComponentSpec{cls, {{cls, "Load_" + screen}}, true, keep, keep}}};
    };
    auto handler = [](std::string name, std::string cls) { return ObjectSpec{std::move(name), "", {ComponentSpec{std::move(cls)}}}; };
    content::Content content;
    content.start = "ltr_00";
    content.screens["ltr_00"].objects = {hold("keeper", "ltr_02", true), hold("one", "ltr_01", false),
                                         handler("back", "Back_to_main_menu"), handler("exit", "Exit")};
    content.screens["ltr_01"].objects = {ObjectSpec{"home",
                                                    "Home",
                                                    {ComponentSpec{"Loader_ltr_00"}},
                                                    {Binding{"Loader_ltr_00", "Load_ltr_00"}}},
                                         handler("back", "Back_to_ltr_00")};
    content.screens["ltr_00"].title = "The first lesson";
    // Indexing alone adds the screen, empty, so that the hold of `keeper` has somewhere to lead.
    content.screens["ltr_02"];
    const std::vector<content::Diagnostic> errors = content::bind(content);
    // The message is built only when the check fails, so `front()` is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().place.str() << ": " << errors.front().message;
    return content;
}

TEST(ScreenView, KeptControlsComeFirstOnTheNextScreen) {
    const content::Content content = content_with_a_kept_control();
    TestScreen screen("ltr_00", content);
    const ScreenView first = screen.view();
    EXPECT_EQ(control_names(first), (Names{"keeper", "one"}));
    EXPECT_EQ(first.title, "The first lesson");
    // Exit and a back handler on one screen: the quit wins, so there is no back button.
    EXPECT_EQ(first.back.does, BackKey::Does::Quits);

    screen.presses.press(screen.control("one"));
    // 40 frames go past the 30 that the hold needs, so `one` opens ltr_01 while it is still
    // pressed; no release is involved.
    screen.frames(40);
    ASSERT_EQ(screen.host.current_screen(), "ltr_01");
    const ScreenView next = screen.view();
    EXPECT_EQ(next.title, "ltr_01");
    // ltr_01 does not list `keeper`: it came along from ltr_00 and stands before the screen's own
    // `home`. `one`, built the same way but without `keep`, is gone.
    EXPECT_EQ(control_names(next), (Names{"keeper", "home"}));
    ASSERT_EQ(next.controls.size(), 2U);
    EXPECT_TRUE(next.controls[0].kept);
    EXPECT_TRUE(next.items[0].kept);
    EXPECT_TRUE(next.controls[0].hold);
    EXPECT_FALSE(next.controls[1].kept);
    EXPECT_EQ(next.controls[1].label, "Home");
    EXPECT_EQ(next.back.does, BackKey::Does::Returns);
    EXPECT_EQ(next.back.to, "ltr_00");
    EXPECT_EQ(next.back.title, "The first lesson");
}

TEST(ScreenView, LinksAreMarkedAndABackToAMissingScreenGoesNowhere) {
    // `site` and `unbound` have the same loader, but only `site` calls it, so only `site` becomes
    // a button. The back handler names info, a screen that this content does not have.
    const content::Content content = testing::read(R"({"start": "credits", "screens": {
        "credits": [{"name": "back", "components": [{"class": "Back_to_info"}]},
                    {"name": "site", "components": [{"class": "Loader_pellorin"}], "activate": ["Loader_pellorin.Load_pellorin"]},
                    {"name": "unbound", "components": [{"class": "Loader_pellorin"}]}]}})");
    TestScreen screen("credits", content);
    const ScreenView view = screen.view();
    EXPECT_EQ(control_names(view), Names{"site"});
    EXPECT_TRUE(view.controls.at(0).link());
    EXPECT_EQ(view.back.does, BackKey::Does::Nothing);
}

TEST(ScreenView, ItemsComeInContentOrderWithTheirMaterial) {
    // Covers how groups nest: a group with a label gives a heading and puts its children one level
    // deeper, while `unlabelled` gives neither. `lts` has a label too, but as a control it becomes
    // a button, not a heading.
    const content::Content content = testing::read(R"({"start": "main_menu", "screens": {
        "main_menu": {"title": "Welcome", "objects": [
            {"name": "intro", "text": "Hello.\nA second line."},
            {"name": "logo", "picture": "logo.png", "alt": "The logo"},
            {"name": "lessons", "label": "Lessons", "children": [
                {"name": "ltr_00", "picture": "door.png", "alt": "A door",
                 "components": [{"class": "Loader_ltr_00"}], "activate": ["Loader_ltr_00.Load_ltr_00"]},
                {"name": "more", "label": "More", "children": [{"name": "note", "text": "Soon."}]},
                {"name": "lts", "label": "Lessons too", "text": "Under the label",
                 "components": [{"class": "Loader_lts"}], "activate": ["Loader_lts.Load_lts"]}]},
            {"name": "unlabelled", "children": [{"name": "after", "text": "After the group"}]},
            {"name": "exit", "text": "Back quits.", "components": [{"class": "Exit"}]}]},
        "ltr_00": [], "lts": []}})");
    const content::PictureTable pictures = {{"logo.png", {content::PictureInfo::Format::Png, 640, 320}},
                                            {"door.png", {content::PictureInfo::Format::Jpeg, 100, 200}}};
    // The table is passed by address, so it is declared before the screen and outlives it.
    TestScreen screen("main_menu", content, &pictures);
    const ScreenView view = screen.view();
    EXPECT_EQ(view.screen, "main_menu");
    EXPECT_EQ(view.title, "Welcome");
    struct Row {
        Item::Kind kind;
        std::string_view text; ///< a text or heading's words, a picture's path, a control's name
        std::size_t depth;
    };
    using Kind = Item::Kind;
    // Depth counts the headings above an item: "Soon." is under Lessons and More, so 2, while
    // "After the group" stays at 0. The last row shows that `exit` gets no button but its text is
    // still shown.
    const Row rows[] = {
        {Kind::Text, "Hello.\nA second line.", 0}, {Kind::Picture, "logo.png", 0}, {Kind::Heading, "Lessons", 0},
        {Kind::Control, "ltr_00", 1},              {Kind::Heading, "More", 1},     {Kind::Text, "Soon.", 2},
        {Kind::Control, "lts", 1},                 {Kind::Text, "After the group", 0}, {Kind::Text, "Back quits.", 0},
    };
    ASSERT_EQ(view.items.size(), std::size(rows));
    for (std::size_t i = 0; i < view.items.size(); ++i) {
        SCOPED_TRACE(i);
        const Item& item = view.items[i];
        EXPECT_EQ(item.kind, rows[i].kind);
        EXPECT_EQ(item.depth, rows[i].depth);
        switch (item.kind) {
        case Kind::Text:
        case Kind::Heading: EXPECT_EQ(item.text, rows[i].text); break;
        case Kind::Picture: EXPECT_EQ(item.picture.path, rows[i].text); break;
        // A control item carries no words of its own, so its name is looked up through the index.
        // `at` turns a bad index into an exception, which fails the test, instead of a read past
        // the end.
        case Kind::Control: EXPECT_EQ(view.controls.at(item.control).name, rows[i].text); break;
        }
    }
    const Item& logo = view.items[1];
    EXPECT_EQ(logo.picture.alt, "The logo");
    EXPECT_EQ(logo.picture.width, 640U);
    EXPECT_EQ(logo.picture.height, 320U);
    // A picture that opens a screen is one button named by its alt, carrying the picture.
    const ControlView& door = view.controls.at(0);
    // Controls are numbered apart from items: this one is control 0 but item 3.
    EXPECT_EQ(door.label, "A door");
    ASSERT_TRUE(door.picture);
    EXPECT_EQ(door.picture->width, 100U);
    EXPECT_EQ(door.picture->height, 200U);
    // A label names the button; its text is carried by it.
    const ControlView& lts = view.controls.at(1);
    EXPECT_EQ(lts.label, "Lessons too");
    EXPECT_EQ(lts.text, "Under the label");
    EXPECT_FALSE(lts.picture);
    EXPECT_EQ(view.back.does, BackKey::Does::Quits);

    // Without the pictures' table (nothing checked them) the sizes are not known.
    TestScreen unchecked("main_menu", content);
    // A width of 0 stands for an unknown size; the picture itself is still listed, at the same
    // place.
    EXPECT_EQ(unchecked.view().items[1].picture.width, 0U);
}

} // namespace
} // namespace view
