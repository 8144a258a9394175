// The window's event sink: trace lines as events happen, and what reaches the system.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/sink.hpp"
#include "content/default_content.hpp"
#include "content/reader.hpp"
#include "content/stage.hpp"

namespace app::window {
namespace {

// Stands in for the system behind AppSink: a link is kept as "link <text>" and a log as "<level>
// <text>", in the order the calls come, so that a test can compare the whole sequence at once.
class RecordingPlatform final : public Platform {
public:
    void open_link(std::string_view link) override { calls.push_back("link " + std::string(link)); }
    void log(host::LogLevel level, std::string_view text) override {
        calls.push_back(std::string(host::to_string(level)) + " " + std::string(text));
    }
    std::vector<std::string> calls;
};

TEST(WindowSink, TracesEveryEventAndPassesLinksAndLogsOn) {
    content::Stage stage(content::default_content());
    host::Runtime host(&stage);
    RecordingPlatform platform;
    std::ostringstream trace;
    AppSink sink(host, platform, &trace);
    host.set_sink(&sink);

    ASSERT_TRUE(host.start("main_menu"));
    host.run_frame(0.0F);
    host.open_link("mailto:someone@example.com");
    host.log(host::LogLevel::Info, "Quit");
    host.request_screen("nowhere_at_all");
    host.run_frame(-1.0F);

    // The number that opens each line follows the frames run: 0 at the start, 1 after the first
    // run_frame, 2 during the second. The unknown screen is asked for under 1 and refused under 2,
    // because a request waits for the next frame.
    EXPECT_EQ(trace.str(),
              "0 screen main_menu\n"
              "1 link mailto:someone@example.com\n"
              "1 log info Quit\n"
              "1 open nowhere_at_all\n"
              "2 warning frame time -1 is not a finite non-negative number; the frame ran with 0\n"
              "2 warning no screen nowhere_at_all\n");
    // Screen and open events stay in the trace; links, logs and warnings reach the platform too.
    // The missing screen is worded briefly in the trace and as a full sentence here.
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{
                  "link mailto:someone@example.com",
                  "info Quit",
                  "warning frame time -1 is not a finite non-negative number; the frame ran with 0",
                  "warning the content has no screen 'nowhere_at_all'; staying on 'main_menu'",
              }));
}

TEST(WindowSink, WithoutATraceTheSystemStillGetsItsCalls) {
    content::Stage stage(content::default_content());
    host::Runtime host(&stage);
    RecordingPlatform platform;
    AppSink sink(host, platform, nullptr);
    host.set_sink(&sink);
    ASSERT_TRUE(host.start("main_menu"));
    host.open_link("https://www.example.org/");
    EXPECT_EQ(platform.calls, std::vector<std::string>{"link https://www.example.org/"});
}

TEST(WindowSink, ATapThatRepeatsALinkOpensItOnceAFrame) {
    std::string activate = R"("Loader_pellorin.Load_pellorin")";
    // One pellorin operation, then 300 devfb ones: a single tap gives 301 link events for two
    // distinct links.
    for (int i = 0; i < 300; ++i) activate += R"(, "Loader_devfb.Load_devfb")";
    const content::ReadResult read = content::read_content(
        R"({"screens": {"main_menu": [{"name": "links", "components": [{"class": "Loader_devfb"},
            {"class": "Loader_pellorin"}], "activate": [)" + activate + "]}]}}");
    ASSERT_TRUE(read.content);
    content::Stage stage(*read.content);
    host::Runtime host(&stage);
    RecordingPlatform platform;
    AppSink sink(host, platform, nullptr);
    host.set_sink(&sink);
    ASSERT_TRUE(host.start("main_menu"));
    const host::ObjectId links = stage.find_control(host, "links")->object;
    // The frame run after each activation puts the two taps in different frames, which the last
    // expectation depends on.
    for (int tap = 0; tap < 2; ++tap) {
        host.activate(links);
        host.run_frame(0.0F);
    }
    std::vector<std::string> recorded;
    for (const host::Event& event : host.record()) {
        if (event.kind == host::EventKind::Link) recorded.push_back("link " + std::string(event.text));
    }
    // The host's record keeps the repeats: 2 taps of 301 events are 602. An ASSERT, since entries
    // 0 and 1 are read next.
    ASSERT_EQ(recorded.size(), 2U * 301U);
    const std::string& pellorin = recorded[0];
    const std::string& devfb = recorded[1];
    EXPECT_NE(pellorin, devfb);
    // Within a frame each link is passed on once, in the order it first came; the second tap opens
    // both again.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{pellorin, devfb, pellorin, devfb}));
}

} // namespace
} // namespace app::window
