// Running the real `screens` binary from a test: a scratch folder, standard input from text or
// from a terminal, and the exit status with both output streams.
#pragma once

#include <cerrno>
#include <chrono>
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
#include <sys/syscall.h>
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

/// What a run reaped with `wait_status` came to: its status and the files it wrote.
inline ProcessResult finished_run(int wait_status, const ScratchDir& dir, int* signal = nullptr) {
    ProcessResult run;
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    if (signal != nullptr) *signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    run.out = dir.read("stdout");
    run.err = dir.read("stderr");
    return run;
}

/// Waits for a run started by start_screens and collects what it wrote. A run still going
/// after `limit` seconds is killed, and fails the test.
inline ProcessResult wait_for_screens(pid_t pid, const ScratchDir& dir, int* signal = nullptr, int limit = 120) {
    if (pid < 0) return {};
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
    return finished_run(wait_status, dir, signal);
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

/// A pseudo-terminal: the test holds the side where keys are typed and the screen is read.
/// Everything it does ends by one deadline, set when it is made: a wait gives false once the
/// deadline has passed, and so does typing that the program does not take by then. It never
/// blocks: while it waits for anything it keeps reading what the program shows, so that the
/// program never waits on a full terminal either.
class Terminal {
public:
    explicit Terminal(std::chrono::seconds bound = std::chrono::seconds(120))
        : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)), deadline_(std::chrono::steady_clock::now() + bound) {
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) ADD_FAILURE() << "no pseudo-terminal";
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (master_ >= 0) close(master_);
    }
    [[nodiscard]] std::string path() const { return ptsname(master_); }

    /// Reads what the program shows until `condition()` holds; false if the deadline came first.
    template <typename Condition> bool wait_until(Condition condition) {
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline_) return false;
            read_shown();
        }
        return true;
    }
    /// Waits until `text` has appeared after what earlier waits found.
    bool wait_for(std::string_view text) {
        if (!wait_until([&] { return shown_.find(text, seen_) != std::string::npos; })) return false;
        seen_ = shown_.find(text, seen_) + text.size();
        return true;
    }
    /// Waits until the program reads the terminal key by key (libedit's raw mode): keys typed
    /// while it is still in line mode would reach it as a line (and Ctrl-D could be lost).
    bool wait_for_key_mode(bool key_mode = true) {
        return wait_until([&] {
            termios mode{};
            return tcgetattr(master_, &mode) == 0 && ((mode.c_lflag & ICANON) == 0) == key_mode;
        });
    }
    /// Waits until the program has taken a whole line and runs it (libedit gave the terminal
    /// back its line mode).
    bool wait_for_line_mode() { return wait_for_key_mode(false); }
    /// Waits until the other side is closed (the program ended) and all it showed is read.
    bool wait_for_close() {
        return wait_until([&] { return closed_; });
    }
    /// Types the keys; false if the terminal did not take them all by the deadline.
    bool type(std::string_view keys) {
        return wait_until([&] {
            const ssize_t written = write(master_, keys.data(), keys.size());
            if (written > 0) keys.remove_prefix(static_cast<std::size_t>(written));
            return keys.empty() || (written < 0 && errno != EAGAIN && errno != EINTR);
        }) && keys.empty();
    }
    [[nodiscard]] const std::string& shown() const noexcept { return shown_; }

private:
    /// Reads what the program shows, waiting at most 10 ms for it.
    void read_shown() {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) return;
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) shown_.append(buffer, static_cast<std::size_t>(got));
        // EIO: no one holds the terminal's other side any more.
        if (got == 0 || (got < 0 && errno == EIO)) {
            closed_ = true;
            usleep(10000); // poll would wake at once again
        }
    }

    int master_;
    std::chrono::steady_clock::time_point deadline_;
    std::string shown_;
    std::size_t seen_ = 0;
    bool closed_ = false;
};

/// Runs `screens ARGS...` with standard input on a terminal, on which the lines are typed and
/// then the end of input (Ctrl-D).
inline ProcessResult run_screens_on_terminal(const std::vector<std::string>& args, std::string_view lines) {
    const ScratchDir dir;
    Terminal terminal;
    // The terminal's line discipline queues what is typed until the program reads it; EOT at
    // the start of a line reads as the end of input.
    std::string typed(lines);
    typed += '\x04';
    EXPECT_TRUE(terminal.type(typed));
    return run_screens_with_stdin(args, terminal.path(), dir);
}

/// The processor time that process `pid` has used so far, in clock ticks; -1 if unknown.
inline long long cpu_ticks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // After the name in parentheses: state, then ten fields, then user and system time.
    std::istringstream fields(stat.substr(std::min(stat.rfind(')') + 1, stat.size())));
    std::string skipped;
    for (int field = 0; field < 11; ++field)
        fields >> skipped;
    long long user = -1;
    long long system = -1;
    fields >> user >> system;
    return fields ? user + system : -1;
}

/// Whether process `pid` waits in a read of its standard input (the system call it is in,
/// then its first argument, the descriptor).
inline bool reads_standard_input(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string call;
    std::string descriptor;
    file >> call >> descriptor;
    return call == std::to_string(SYS_read) && descriptor == "0x0";
}

/// Runs `screens ARGS...` with standard input and standard error on a terminal, as a person
/// at a shell has them (standard output goes to a file), typing each group of keys once a
/// new prompt "> " is shown, then Ctrl-D. A group that begins with Ctrl-C interrupts the one
/// before: the line being edited (Ctrl-C comes once those keys show and the program waits for
/// the next), or once that group's line (ended by Enter) runs, its frames (Ctrl-C comes once
/// the program, done with the line, has used a tenth of a second of processor time: only
/// frames take that long). The result's `err` is what the terminal showed.
/// The whole session has `bound`: a program that has not ended by then is killed, and the
/// test fails with what the terminal showed.
inline ProcessResult type_into_screens(const std::vector<std::string>& args, const std::vector<std::string>& keys,
                                       const std::vector<std::string>& environment,
                                       std::chrono::seconds bound = std::chrono::seconds(120)) {
    const ScratchDir dir;
    Terminal terminal(bound);
    const pid_t pid = start_screens(
        args,
        Descriptors{
            .stdin_path = terminal.path(), .stderr_path = terminal.path(), .environment = environment, .own_session = true},
        dir);
    if (pid < 0) return {};
    auto at_prompt = [&] {
        return terminal.wait_for("\n> ") && terminal.wait_for_key_mode(); // a new prompt, not one redrawn
    };
    auto frames_run = [&] {
        if (!terminal.wait_for_line_mode()) return false;
        const long long taken = cpu_ticks(pid);
        return taken >= 0 && terminal.wait_until([&] { return cpu_ticks(pid) >= taken + 10; });
    };
    int wait_status = 0;
    // Each step of the session, and what it waits for; the first that fails ends it.
    auto session = [&]() -> std::string {
        std::string_view before;
        for (const std::string& group : keys) {
            if (!group.starts_with('\x03')) {
                if (!at_prompt()) return "new prompt";
            } else if (before.ends_with('\r')) {
                if (!frames_run()) return "sign that the frames of the line before Ctrl-C run";
            } else if (!(before.empty() ? at_prompt() : terminal.wait_for(before)) ||
                       !terminal.wait_until([&] { return reads_standard_input(pid); })) {
                return "echo of the keys before Ctrl-C with the program waiting for the next";
            }
            if (!terminal.type(group)) return "room on the terminal for the keys";
            before = group;
        }
        if (!at_prompt()) return "new prompt";
        if (!terminal.type("\x04")) return "room on the terminal for Ctrl-D";
        if (!terminal.wait_until([&] { return waitpid(pid, &wait_status, WNOHANG) == pid; }))
            return "end of the program after Ctrl-D";
        if (!terminal.wait_for_close()) return "end of what the program showed";
        return "";
    };
    if (const std::string waited = session(); !waited.empty()) {
        ADD_FAILURE() << "screens killed: no " << waited << " within the session's " << bound.count()
                      << " s; the terminal showed:\n"
                      << terminal.shown();
        if (waitpid(pid, &wait_status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &wait_status, 0);
        }
    }
    ProcessResult run = finished_run(wait_status, dir);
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
