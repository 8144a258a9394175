// The real `screens` binary and its descriptors: output that cannot be written, a reader that
// goes away, input that cannot be read, and Ctrl-C in a long run.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.hpp"

namespace {

using screens_test::Descriptors;
using screens_test::ProcessResult;
using screens_test::ScratchDir;

/// Every command that prints something, and what it is given on standard input.
const std::vector<std::vector<std::string>> printing_commands = {
    {"list"}, {"show", "ltr_00"}, {"content"}, {"check"}, {"graph"}, {"--help"}, {"play", "--help"}, {"play", "-"},
};

TEST(ProcessOutput, OutputThatCannotBeWrittenIsOneLineAndExitOne) {
    struct Row {
        const char* what;
        bool close_stdout;
        std::string message;
    };
    const Row rows[] = {
        {"a full disk", false, "screens: cannot write the output: No space left on device\n"},
        {"a closed standard output", true, "screens: cannot write the output: Bad file descriptor\n"},
    };
    for (const Row& row : rows) {
        for (const std::vector<std::string>& args : printing_commands) {
            SCOPED_TRACE(std::string(row.what) + ": " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
            const ScratchDir dir;
            const Descriptors fds{.stdin_path = dir.write("stdin", "tap ltr_00\n"),
                                  .stdout_path = row.close_stdout ? "" : "/dev/full",
                                  .close_stdout = row.close_stdout};
            const ProcessResult run = screens_test::wait_for_screens(screens_test::start_screens(args, fds, dir), dir);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, row.message);
        }
    }
}

TEST(ProcessOutput, AReaderThatGoesAwayEndsTheRunQuietly) {
    // A script that would print for ever; the reader closes the pipe at once.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored: EPIPE" : "SIGPIPE");
        const ScratchDir dir;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        const auto previous = std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL); // inherited by the child
        const pid_t pid = screens_test::start_screens(
            {"play", "-"}, Descriptors{.stdin_path = dir.write("stdin", "frames 1000000000000\ncontrols\n"), .stdout_fd = ends[1]}, dir);
        std::signal(SIGPIPE, previous);
        close(ends[1]);
        int signal = 0;
        const ProcessResult run = screens_test::wait_for_screens(pid, dir, &signal);
        EXPECT_EQ(run.err, "");
        if (ignored) {
            EXPECT_EQ(run.status, 1);
        } else {
            EXPECT_EQ(signal, SIGPIPE);
        }
    }
}

TEST(ProcessInput, StandardInputThatIsADirectoryIsAReadError) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const Row rows[] = {
        {{"check", "-"},
         1,
         "<stdin>: error: the document cannot be read: Is a directory\n<stdin>: 1 error, 0 warnings\n",
         ""},
        {{"play", "-"}, 2, "", "screens play: cannot read the script '<stdin>': Is a directory\n"},
        {{"play", "--content", "/"}, 2, "", "/: error: cannot read '/': Is a directory\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const ScratchDir dir;
        const ProcessResult run = screens_test::run_screens_with_stdin(row.args, dir.path().string(), dir);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
    }
}

TEST(ProcessSignals, CtrlCStopsAHugeFramesAtOnceWithTheTraceSoFar) {
    const ScratchDir dir;
    const pid_t pid = screens_test::start_screens(
        {"play", "-"}, Descriptors{.stdin_path = dir.write("stdin", "tap ltr_00\nframes 18446744073709551615\nexpect ltr_00\n")},
        dir);
    // Until the first frame has run and its trace is out.
    for (int i = 0; i < 500 && dir.read("stdout").find("1 screen ltr_00") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    int signal = 0;
    const ProcessResult run = screens_test::wait_for_screens(pid, dir, &signal);
    EXPECT_EQ(signal, 0);
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.out, "0 screen main_menu\n1 open ltr_00\n1 screen ltr_00\n");
    EXPECT_TRUE(run.err.starts_with("screens play: interrupted at frame ")) << run.err;
}

} // namespace
