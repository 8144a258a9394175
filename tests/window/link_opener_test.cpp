// The desktop's link handler: a link is handed over as one argument, and a handler that
// cannot start or ends with a failure is a link that was not opened.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "app/window/link_opener.hpp"

namespace app::window {
namespace {

/// The failures of every opener started, once each has ended (for at most 10 s).
std::vector<LinkOpener::Failure> failures_when_ended(LinkOpener& opener) {
    std::vector<LinkOpener::Failure> failures;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        for (LinkOpener::Failure& failure : opener.reap())
            failures.push_back(std::move(failure));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (opener.watching() && std::chrono::steady_clock::now() < give_up);
    for (LinkOpener::Failure& failure : opener.reap())
        failures.push_back(std::move(failure));
    return failures;
}

TEST(LinkOpener, AHandlerThatFailsOrIsMissingIsALinkNotOpened) {
    struct Case {
        const char* program;
        std::string started;            ///< what open says at once
        std::vector<std::string> ended; ///< what reap says later, of each failed link
    };
    const std::string link = "https://www.example.org/ a b;$(true)";
    const Case cases[] = {
        {"true", "", {}},
        {"false", "", {"false ended with status 1"}},
        {"no-such-link-handler", "no no-such-link-handler is installed to hand it to", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LinkOpener opener(c.program);
        EXPECT_EQ(opener.open(link), c.started);
        std::vector<std::string> ended;
        for (const LinkOpener::Failure& failure : failures_when_ended(opener)) {
            EXPECT_EQ(failure.link, link);
            ended.push_back(failure.why);
        }
        EXPECT_EQ(ended, c.ended);
    }
}

TEST(LinkOpener, AHandlerIsWatchedOnlyForAWhile) {
    LinkOpener opener("sleep");
    const auto now = LinkOpener::Clock::now();
    ASSERT_EQ(opener.open("0.2", now), "");
    EXPECT_TRUE(opener.watching(now));
    EXPECT_FALSE(opener.watching(now + LinkOpener::watched));
    EXPECT_TRUE(failures_when_ended(opener).empty());
    EXPECT_FALSE(opener.watching(now)) << "reaped once it ended";
}

} // namespace
} // namespace app::window
