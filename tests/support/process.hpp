// Running the real `screens` binary from a test: a scratch folder, standard input from text or
// from a terminal, and the exit status with both output streams.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace screens_test {

/// What a run of the binary came to.
struct ProcessResult {
    int status = -1; ///< the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

/// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "screens-play-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    /// Writes a file into the folder and gives its path.
    [[nodiscard]] std::string write(std::string_view name, std::string_view text) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    [[nodiscard]] std::string read(std::string_view name) const {
        std::ifstream file(path_ / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

/// How the standard descriptors of a run are set up; by default, input from a file and both
/// outputs to files of the scratch folder.
struct Descriptors {
    std::string stdin_path = {};  ///< opened as standard input
    std::string stdout_path = {}; ///< opened as standard output instead of a file of the folder
    bool close_stdout = false;
    int stdout_fd = -1;      ///< given as standard output instead (a pipe's end, say)
    std::string stderr_path = {}; ///< opened as standard error instead of a file of the folder
    std::vector<std::string> environment = {}; ///< NAME=VALUE added to the test's own
    bool own_session = false; ///< a session of its own, whose controlling terminal is standard input
};

/// Starts `screens ARGS...`; gives its process id, or -1.
inline pid_t start_screens(const std::vector<std::string>& args, const Descriptors& fds, const ScratchDir& dir) {
    const std::string out_path = fds.stdout_path.empty() ? (dir.path() / "stdout").string() : fds.stdout_path;
    const std::string err_path = fds.stderr_path.empty() ? (dir.path() / "stderr").string() : fds.stderr_path;
    std::vector<std::string> words{SCREENS_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A terminal is opened for reading and writing, as a shell opens it; a folder can only be read.
    const int stdin_flags = std::filesystem::is_directory(fds.stdin_path) ? O_RDONLY : O_RDWR;
    posix_spawn_file_actions_addopen(&actions, 0, fds.stdin_path.c_str(), stdin_flags, 0);
    if (fds.close_stdout) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else if (fds.stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, fds.stdout_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> variables = fds.environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable); // the first of a name is the one that counts
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The session is made before the files are opened: the terminal opened first becomes its
    // controlling terminal, so that Ctrl-C typed there is SIGINT, as at a shell.
    if (fds.own_session) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return -1;
    }
    return pid;
}

/// Waits for a run started by start_screens and collects what it wrote. A run still going
/// after `limit` seconds is killed, and fails the test.
inline ProcessResult wait_for_screens(pid_t pid, const ScratchDir& dir, int* signal = nullptr, int limit = 120) {
    ProcessResult run;
    if (pid < 0) return run;
    int wait_status = 0;
    for (int waited = 0; waitpid(pid, &wait_status, WNOHANG) == 0; ++waited) {
        if (waited == limit * 100) {
            ADD_FAILURE() << "screens still runs after " << limit << " s; killed";
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
            break;
        }
        usleep(10000);
    }
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    if (signal != nullptr) *signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    run.out = dir.read("stdout");
    run.err = dir.read("stderr");
    return run;
}

/// Runs `screens ARGS...` with standard input opened from `stdin_path`.
inline ProcessResult run_screens_with_stdin(const std::vector<std::string>& args,
                                            const std::string& stdin_path, const ScratchDir& dir) {
    return wait_for_screens(start_screens(args, Descriptors{.stdin_path = stdin_path}, dir), dir);
}

/// Runs `screens ARGS...` with the text as standard input (a file, not a terminal).
inline ProcessResult run_screens(const std::vector<std::string>& args, std::string_view stdin_text = {}) {
    const ScratchDir dir;
    return run_screens_with_stdin(args, dir.write("stdin", stdin_text), dir);
}

/// Runs `screens ARGS...` with standard input on a terminal, on which the lines are typed and
/// then the end of input (Ctrl-D).
inline ProcessResult run_screens_on_terminal(const std::vector<std::string>& args, std::string_view lines) {
    const ScratchDir dir;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const std::string terminal = ptsname(master);
    // The terminal's line discipline queues what is typed until the program reads it; EOT at
    // the start of a line reads as the end of input.
    std::string typed(lines);
    typed += '\x04';
    const ssize_t written = write(master, typed.data(), typed.size());
    EXPECT_EQ(written, static_cast<ssize_t>(typed.size()));
    ProcessResult run = run_screens_with_stdin(args, terminal, dir);
    close(master);
    return run;
}

/// A pseudo-terminal: the test holds the side where keys are typed and the screen is read.
class Terminal {
public:
    Terminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) ADD_FAILURE() << "no pseudo-terminal";
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (master_ >= 0) close(master_);
    }
    [[nodiscard]] std::string path() const { return ptsname(master_); }

    /// Reads what the program shows until `text` has appeared (or thirty seconds went by: a
    /// busy machine may be slow to start a program).
    bool wait_for(std::string_view text) {
        for (int waited = 0; shown_.find(text, seen_) == std::string::npos && waited < 3000; ++waited) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t got = read(master_, buffer, sizeof buffer);
                if (got <= 0) break;
                shown_.append(buffer, static_cast<std::size_t>(got));
            }
        }
        const std::size_t at = shown_.find(text, seen_);
        if (at == std::string::npos) return false;
        seen_ = at + text.size();
        return true;
    }
    /// Waits until the program reads the terminal key by key (libedit's raw mode): keys typed
    /// while it is still in line mode would reach it as a line (and Ctrl-D could be lost).
    bool wait_for_key_mode(bool key_mode = true) const {
        for (int waited = 0; waited < 3000; ++waited) {
            termios mode{};
            if (tcgetattr(master_, &mode) == 0 && ((mode.c_lflag & ICANON) == 0) == key_mode) return true;
            usleep(10000);
        }
        return false;
    }
    /// Waits until the program has taken a whole line and runs it (libedit gave the terminal
    /// back its line mode).
    bool wait_for_line_mode() const { return wait_for_key_mode(false); }
    void type(std::string_view keys) {
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    [[nodiscard]] const std::string& shown() const noexcept { return shown_; }

private:
    int master_;
    std::string shown_;
    std::size_t seen_ = 0;
};

/// Runs `screens ARGS...` with standard input and standard error on a terminal, as a person
/// at a shell has them (standard output goes to a file), typing each group of keys once a
/// new prompt "> " is shown, then Ctrl-D. A group that begins with Ctrl-C interrupts the one
/// before: the line being edited, or once that group's line (ended by Enter) runs, its frames.
/// The result's `err` is what the terminal showed.
inline ProcessResult type_into_screens(const std::vector<std::string>& args, const std::vector<std::string>& keys,
                                       const std::vector<std::string>& environment) {
    const ScratchDir dir;
    Terminal terminal;
    const pid_t pid = start_screens(
        args,
        Descriptors{
            .stdin_path = terminal.path(), .stderr_path = terminal.path(), .environment = environment, .own_session = true},
        dir);
    auto at_prompt = [&] {
        EXPECT_TRUE(terminal.wait_for("\n> ")) << terminal.shown(); // a new prompt, not one redrawn
        EXPECT_TRUE(terminal.wait_for_key_mode());
    };
    std::string_view before;
    for (const std::string& group : keys) {
        if (!group.starts_with('\x03')) {
            at_prompt();
        } else if (before.ends_with('\r')) {
            EXPECT_TRUE(terminal.wait_for_line_mode());
            usleep(100000); // into the frames
        }
        terminal.type(group);
        before = group;
    }
    at_prompt();
    terminal.type("\x04");
    ProcessResult run = wait_for_screens(pid, dir, nullptr, 30);
    (void)terminal.wait_for("\n");
    run.err = terminal.shown();
    return run;
}

/// The lines of a text, without their newlines.
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace screens_test
