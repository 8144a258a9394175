// The cover walk: what it reaches on small contents and on the built-in one, what it says of
// the rest, its JSON against its table, and the model it plans by against the runtime it drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/cover.hpp"
#include "content/default_content.hpp"
#include "content/loader.hpp"

namespace {

using app::play::CoverReport;

content::Content load(const std::string& path) {
    content::LoadedContent loaded = content::load_content_file(path);
    EXPECT_TRUE(loaded.content.has_value()) << path;
    return loaded.content ? std::move(*loaded.content) : content::Content{};
}

std::string fixture(std::string_view name) { return std::string(PLAY_FIXTURES) + "/" + std::string(name); }

CoverReport covered(const content::Content& content, std::string* trace = nullptr) {
    std::ostringstream out;
    CoverReport report = app::play::cover(content, 1.0F / 60.0F, out);
    if (trace != nullptr) *trace = out.str();
    return report;
}

std::string joined(const std::vector<app::play::Effect>& outcomes) {
    std::string text;
    for (const app::play::Effect& outcome : outcomes) text += (text.empty() ? "" : " | ") + outcome.str();
    return text;
}

/// A screen or a control of the report, as a row of what the walk found.
struct Row {
    const char* place;
    bool reached;
    const char* tap;   ///< for a screen: its back key
    const char* hold;  ///< for a control that was never reached: why
};

// A kept control on later screens, a second single-instance loader destroyed as its screen is
// built, a loader of a screen the content lacks, a link, and a screen nothing leads to.
TEST(Cover, ReachesWhatNavigationReachesAndPlacesTheRest) {
    const content::Content content = load(fixture("cover.json"));
    std::string trace;
    const CoverReport report = covered(content, &trace);
    const Row rows[] = {
        {"screens.credits", false, "", ""},
        {"screens.credits[0]", false, "", "its screen is never reached"},
        {"screens.info", true, "opens main_menu", ""},
        {"screens.info[0]", true, "nothing", "nothing"},
        {"screens.info[1]", true, "asks for love, which the content lacks", "nothing"},
        {"screens.ltr_02", true, "opens main_menu", ""},
        {"screens.ltr_02[0]", true, "nothing", "nothing"},
        {"screens.ltr_02[1]", false, "",
         "destroyed as its screen is built: the component at screens.ltr_02[1].components[0] is a second instance "
         "of the single-instance 'Loader_ltr_02'"},
        {"screens.main_menu", true, "quits", ""},
        {"screens.main_menu[0]", true, "nothing", "nothing"},
        {"screens.main_menu[1]", true, "opens info", "nothing"},
        {"screens.main_menu[2]", true, "nothing", "opens ltr_02"},
        {"screens.main_menu[3]", true, "link mailto:developer@example.com", "nothing"},
    };
    std::vector<std::string> places;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.place);
        places.emplace_back(row.place);
        const auto screen = std::find_if(report.screens.begin(), report.screens.end(),
                                         [&](const auto& s) { return s.place.str() == row.place; });
        const auto control = std::find_if(report.controls.begin(), report.controls.end(),
                                          [&](const auto& c) { return c.place.str() == row.place; });
        if (screen != report.screens.end()) {
            EXPECT_EQ(screen->reached, row.reached);
            EXPECT_EQ(joined(screen->back), row.tap);
        } else if (control != report.controls.end()) {
            EXPECT_EQ(control->reached, row.reached);
            EXPECT_EQ(joined(control->tap), row.tap);
            EXPECT_EQ(control->reached ? joined(control->hold) : control->never, row.hold);
        } else {
            ADD_FAILURE() << "not in the report";
        }
    }
    std::vector<std::string> reported;
    for (const auto& s : report.screens) reported.push_back(s.place.str());
    for (const auto& c : report.controls) reported.push_back(c.place.str());
    std::sort(reported.begin(), reported.end());
    std::sort(places.begin(), places.end());
    EXPECT_EQ(reported, places) << "every screen and control once, nothing else";

    EXPECT_FALSE(report.all_reached());
    EXPECT_TRUE(report.notes.empty()) << report.notes.front();
    EXPECT_EQ(report.screens_reached(), 3U);
    EXPECT_EQ(report.controls_reached(), 7U);
    // main_menu alone and with the kept 'two', then info and ltr_02 with it.
    EXPECT_EQ(report.states, 4U);
    ASSERT_EQ(report.links.size(), 1U);
    EXPECT_EQ(report.links[0].control.str(), "screens.main_menu[3]");
    // The kept control is tapped and held on the screens after the one that keeps it.
    EXPECT_NE(trace.find("0 run info with two\n0 screen main_menu\n1 tap info screens.main_menu[1]\n1 open info\n"
                         "1 screen info\n2 tap two screens.main_menu[2]\n3 hold two screens.main_menu[2]\n32 open ltr_02\n"),
              std::string::npos)
        << trace;
}

// The walk plans by the content's model and checks every gesture against the runtime: on the
// contents whose kept objects the model had wrong once, they must agree everywhere.
TEST(Cover, ModelAndRuntimeAgreeOnKeptObjects) {
    for (const auto& entry : std::filesystem::directory_iterator(KEPT_FIXTURES)) {
        SCOPED_TRACE(entry.path().filename().string());
        const content::Content content = load(entry.path().string());
        const CoverReport report = covered(content);
        EXPECT_TRUE(report.complete);
        for (const std::string& note : report.notes) ADD_FAILURE() << note;
        EXPECT_GT(report.runs, 0U);
    }
}

TEST(Cover, BuiltInContentIsReachedWhole) {
    std::string trace;
    const CoverReport report = covered(content::default_content(), &trace);
    EXPECT_TRUE(report.all_reached());
    for (const std::string& note : report.notes) ADD_FAILURE() << note;
    EXPECT_EQ(report.screens.size(), 1011U);
    EXPECT_EQ(report.screens_reached(), 1011U);
    EXPECT_EQ(report.controls_reached(), report.controls.size());
    EXPECT_EQ(report.states, 1011U);
    EXPECT_EQ(report.links.size(), 4U);
    // Walked again, the same trace: a golden file of it stays valid.
    std::string again;
    (void)covered(content::default_content(), &again);
    EXPECT_TRUE(trace == again);
}

/// The outcomes of a gesture in the JSON, as the table shows them.
std::string outcomes_of(const nlohmann::json& list) {
    std::vector<app::play::Effect> outcomes;
    for (const nlohmann::json& item : list) {
        app::play::Effect& outcome = outcomes.emplace_back();
        outcome.opens = item.value("opens", "");
        outcome.links = item.value("links", std::vector<std::string>{});
        outcome.missing = item.value("missing", std::vector<std::string>{});
        outcome.quits = item.value("quits", false);
    }
    return joined(outcomes);
}

/// The cells of a table row: columns are two spaces or more apart.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at < row.size();) {
        std::size_t end = row.find("  ", at);
        if (end == std::string::npos) end = row.size();
        found.push_back(row.substr(at, end - at));
        at = row.find_first_not_of(' ', end);
    }
    return found;
}

TEST(Cover, JsonSaysWhatTheTableSays) {
    for (const std::string& path : {fixture("cover.json"), std::string(EXAMPLE_CONTENT)}) {
        SCOPED_TRACE(path);
        const content::Content content = load(path);
        const CoverReport report = covered(content);
        std::ostringstream json_text;
        std::ostringstream table_text;
        app::play::write_json(report, json_text);
        app::play::write_table(report, table_text);
        const nlohmann::json json = nlohmann::json::parse(json_text.str());
        const std::string table = table_text.str();

        EXPECT_EQ(json["total"]["screens"], report.screens.size());
        EXPECT_EQ(json["reached"]["controls"], report.controls_reached());
        // Each item of the JSON is a row of the table: its place, kind, name and whether reached
        // in that order, and what its gestures did after them.
        auto row_of = [&](const std::string& place) -> std::string {
            const std::size_t at = table.find("\n" + place + " ");
            if (at == std::string::npos) return {};
            return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
        };
        for (const nlohmann::json& screen : json["screens"]) {
            SCOPED_TRACE(screen["place"].get<std::string>());
            const std::vector<std::string> row = cells(row_of(screen["place"]));
            const std::vector<std::string> expected = {screen["place"], "screen", screen["name"],
                                                       screen["reached"].get<bool>() ? "yes" : "never"};
            ASSERT_GE(row.size(), 4U);
            EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4), expected);
            EXPECT_EQ(row.size() > 4 ? row.back() : std::string(), outcomes_of(screen["back"]));
        }
        for (const nlohmann::json& control : json["controls"]) {
            const std::string place = control["place"];
            SCOPED_TRACE(place);
            const std::vector<std::string> row = cells(row_of(place));
            std::vector<std::string> expected = {place, "control", control["name"],
                                                 control["reached"].get<bool>() ? "yes" : "never"};
            if (control["reached"].get<bool>()) {
                expected.push_back(outcomes_of(control["tap"]));
                expected.push_back(outcomes_of(control["hold"]));
            }
            EXPECT_EQ(row, expected);
            if (!control["reached"].get<bool>()) {
                EXPECT_NE(table.find("\n  " + place + " "), std::string::npos) << "listed again under 'Never reached'";
                EXPECT_NE(table.find(control["never"].get<std::string>()), std::string::npos);
            }
        }
    }
}

} // namespace
