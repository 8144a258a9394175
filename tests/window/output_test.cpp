// What screens-app writes to standard output (the help, the version, the trace) is written
// or said to have failed: a full disk or a closed output is one line and status 1, a reader
// that went away is status 1 alone.
#include <cerrno>
#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/exit_status.hpp"
#include "app/window/sink.hpp"
#include "app/window/window_app.hpp"
#include "content/default_content.hpp"
#include "content/stage.hpp"

namespace app::window {
namespace {

/// An output whose every write fails with the errno given.
class FailingOutput final : public std::streambuf {
public:
    explicit FailingOutput(int error) : error_(error) {}

protected:
    int_type overflow(int_type) override { return fail(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return fail(); }

private:
    int fail() {
        errno = error_;
        return traits_type::eof();
    }
    int error_;
};

TEST(WindowOutput, HelpAndVersionThatCannotBeWrittenSaySoAndFail) {
    struct Case {
        const char* option;
        int write_error;  ///< what each write of the output fails with; 0: it succeeds
        int closed_error; ///< the output was closed when the program began
        int status;
        std::string_view said;
    };
    const Case cases[] = {
        {"--help", 0, 0, 0, ""},
        {"--version", 0, 0, 0, ""},
        {"--help", ENOSPC, 0, 1, "screens-app: cannot write the output: No space left on device\n"},
        {"--version", ENOSPC, 0, 1, "screens-app: cannot write the output: No space left on device\n"},
        {"--version", 0, EBADF, 1, "screens-app: cannot write the output: Bad file descriptor\n"},
        {"--help", EPIPE, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.write_error) + " " +
                     std::to_string(c.closed_error));
        FailingOutput failing(c.write_error);
        std::ostringstream written;
        std::ostream out(c.write_error != 0 ? static_cast<std::streambuf*>(&failing) : written.rdbuf());
        std::ostringstream err;
        const std::vector<std::string_view> args{c.option};
        EXPECT_EQ(run_window_app(args, out, err, c.closed_error), c.status);
        EXPECT_EQ(err.str(), c.said);
        if (c.status == 0) {
            EXPECT_FALSE(written.str().empty());
        }
    }
}

TEST(WindowOutput, WhatIsWrongBeforeAWindowOpensExitsAsScreensDoes) {
    const struct Case {
        std::vector<std::string_view> args;
        Outcome outcome;
        std::string_view said;
    } cases[] = {
        // A screen that is not there exits 1, as `screens show` and `screens play --start` do.
        {{"--start", "nope"}, Outcome::NotThere, "screens-app: --start: the content has no screen 'nope'\n"},
        {{"--scale", "9"}, Outcome::BadUsage, "screens-app: --scale must be a number from 0.5 to 4"},
        {{"--content", "/nonexistent/content.json"}, Outcome::BadContent, "/nonexistent/content.json: error: cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(run_window_app(c.args, out, err, 0), exit_status(c.outcome));
        EXPECT_TRUE(err.str().starts_with(c.said)) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

class SilentPlatform final : public Platform {
public:
    void open_link(std::string_view) override {}
    void log(host::LogLevel, std::string_view) override {}
};

TEST(WindowOutput, TraceKeepsTheErrorOfItsFirstFailedLine) {
    content::Stage stage(content::default_content());
    host::Runtime host(&stage);
    SilentPlatform platform;
    FailingOutput failing(ENOSPC);
    std::ostream trace(&failing);
    AppSink sink(host, platform, &trace);
    host.set_sink(&sink);
    ASSERT_TRUE(host.start("main_menu"));
    EXPECT_EQ(sink.trace_error(), ENOSPC);
    host.request_screen("ltr_00");
    host.run_frame(0.0F);
    EXPECT_EQ(sink.trace_error(), ENOSPC);
    EXPECT_EQ(sink.screens_built(), 2U) << "the app goes on without its trace";
}

} // namespace
} // namespace app::window
