// Running the real `screens` binary from a test: a scratch folder, standard input from text or
// from a terminal, and the exit status with both output streams.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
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
    std::string stdin_path;  ///< opened as standard input
    std::string stdout_path; ///< opened as standard output instead of a file of the folder
    bool close_stdout = false;
    int stdout_fd = -1;      ///< given as standard output instead (a pipe's end, say)
};

/// Starts `screens ARGS...`; gives its process id, or -1.
inline pid_t start_screens(const std::vector<std::string>& args, const Descriptors& fds, const ScratchDir& dir) {
    const std::string out_path = fds.stdout_path.empty() ? (dir.path() / "stdout").string() : fds.stdout_path;
    const std::string err_path = (dir.path() / "stderr").string();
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
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return -1;
    }
    return pid;
}

/// Waits for a run started by start_screens and collects what it wrote.
inline ProcessResult wait_for_screens(pid_t pid, const ScratchDir& dir, int* signal = nullptr) {
    ProcessResult run;
    if (pid < 0) return run;
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    if (signal != nullptr) *signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    run.out = dir.read("stdout");
    run.err = dir.read("stderr");
    return run;
}

/// Runs `screens ARGS...` with standard input opened from `stdin_path`.
inline ProcessResult run_screens_with_stdin(const std::vector<std::string>& args,
                                            const std::string& stdin_path, const ScratchDir& dir) {
    return wait_for_screens(start_screens(args, Descriptors{stdin_path, {}, false, -1}, dir), dir);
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

/// The lines of a text, without their newlines.
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace screens_test
