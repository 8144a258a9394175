// The real `screens` binary and its descriptors: output that cannot be written, a reader that
// goes away, input that cannot be read, and Ctrl-C in a long run.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "tests/reliability/scale.hpp"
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

#if !SCREENS_ADDRESS_SANITIZER
/// Runs `screens ARGS...` with its address space limited to `kib` KiB and nothing on its
/// standard input; gives its wait status, and what it wrote on standard error in `err`.
int run_with_address_space(const std::vector<std::string>& args, rlim_t kib, const ScratchDir& dir, std::string& err) {
    std::vector<std::string> words{SCREENS_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string err_path = (dir.path() / "stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{kib * 1024, kib * 1024};
        const int null = open("/dev/null", O_RDWR);
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null < 0 || err_fd < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err_fd, 2) < 0 ||
            setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    err = dir.read("stderr");
    return status;
}
#endif

TEST(ProcessLimits, UnderALowAddressSpaceLimitMemoryRunsOutWithExitThreeNeverACrash) {
#if SCREENS_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here leaves";
#else
    const ScratchDir dir;
    const ProcessResult exported = screens_test::run_screens({"content"});
    const std::string content = dir.write("content.json", exported.out);
    const std::string script = dir.write("script", "tap ltr_00\nframes 1\nhold ltr_01 0.5\n");
    const std::vector<std::string> play = {"play", "--content", content, script};
    std::string err;
    // From the least that lets the program start at all (below it, the C library's own start
    // fails) up to what the run needs, every limit ends in a run or in exit 3 and its line.
    rlim_t least = 1024;
    while (least < 65536 && run_with_address_space({"--version"}, least, dir, err) != 0) least += 64;
    ASSERT_LT(least, 65536U) << "screens --version never ran";
    rlim_t kib = least;
    for (; kib < least + 65536; kib += 8) {
        const int status = run_with_address_space(play, kib, dir, err);
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WEXITSTATUS(status) == 0) break;
        ASSERT_EQ(WEXITSTATUS(status), 3) << err;
        EXPECT_TRUE(err.starts_with("screens: out of memory while ")) << err;
    }
    EXPECT_LT(kib, least + 65536) << "the run never had enough";
#endif
}

} // namespace
