// Typed lines: libedit's readline interface on a terminal, std::getline elsewhere.
#include "app/cli/line_input.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <editline/readline.h>

#include "content/escape.hpp"

namespace app::cli {
namespace {

class StreamLines final : public LineInput {
public:
    StreamLines(std::istream& in, std::ostream& prompt_out) : in_(in), prompt_out_(prompt_out) {}

    std::optional<std::string> read_line(std::string_view prompt) override {
        prompt_out_ << prompt << std::flush;
        std::string line;
        if (!std::getline(in_, line)) return std::nullopt;
        return line;
    }

private:
    std::istream& in_;
    std::ostream& prompt_out_;
};

/// libedit keeps one editor for the process: the completer it calls lives here.
Completer* active_completer = nullptr;
std::vector<std::string> candidates;

char* next_candidate(const char* /*word*/, int state) {
    static std::size_t next = 0;
    if (state == 0) next = 0;
    if (next >= candidates.size()) return nullptr;
    return ::strdup(candidates[next++].c_str());
}

char** complete_word(const char* word, int start, int /*end*/) {
    rl_attempted_completion_over = 1; // no file names in place of an empty list
    if (active_completer == nullptr) return nullptr;
    const std::string_view line(rl_line_buffer);
    const std::string_view before = line.substr(0, std::min<std::size_t>(static_cast<std::size_t>(start), line.size()));
    candidates = (*active_completer)(before, word);
    return rl_completion_matches(word, next_candidate);
}

class EditedLines final : public LineInput {
public:
    EditedLines(std::optional<std::string> history_file, std::ostream& err, Completer complete)
        : complete_(std::move(complete)) {
        rl_instream = stdin;
        rl_outstream = stderr; // the trace alone goes to standard output
        rl_catch_signals = 0;  // Ctrl-C reaches the program's own handler
        rl_attempted_completion_function = complete_word;
        rl_basic_word_break_characters = " \t";
        active_completer = &complete_;
        using_history();
        stifle_history(HistoryFile::max_lines);
        if (history_file) history_.emplace(std::move(*history_file), err);
        if (history_) (void)history_->load();
    }
    EditedLines(const EditedLines&) = delete;
    EditedLines& operator=(const EditedLines&) = delete;
    ~EditedLines() override {
        if (history_) (void)history_->save();
        active_completer = nullptr;
    }

    std::optional<std::string> read_line(std::string_view prompt) override {
        const std::string shown(prompt);
        char* typed = readline(shown.c_str());
        if (typed == nullptr) return std::nullopt;
        std::string line(typed);
        std::free(typed);
        // Kept without the blanks at its end, which Tab completion leaves after each word: a
        // line recalled is the line as meant.
        const std::size_t end = line.find_last_not_of(" \t");
        if (end != std::string::npos) {
            const std::string kept = line.substr(0, end + 1);
            if (history_) {
                history_->add(kept);
            } else {
                add_history(kept.c_str());
            }
        }
        return line;
    }

private:
    std::optional<HistoryFile> history_;
    Completer complete_;
};

// [SECTION] The history file

/// The first line of libedit's history file.
constexpr std::string_view history_cookie = "_HiStOrY_V2_\n";

/// A line as libedit's history file holds it: every byte that is no visible ASCII, and the
/// backslash, as \ooo, which libedit's reader reads back.
std::string encoded(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
            continue;
        }
        out += '\\';
        out += static_cast<char>('0' + (byte >> 6U));
        out += static_cast<char>('0' + ((byte >> 3U) & 7U));
        out += static_cast<char>('0' + (byte & 7U));
    }
    return out;
}

/// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    /// Closes it now; the errno of a failed close, else 0.
    int close() noexcept {
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0 ? 0 : errno;
    }

private:
    int fd_;
};

/// The history file opened for reading: never waiting, as an open of a FIFO would for a
/// writer. `error` is the errno of an open that failed (ENOENT: no file yet).
struct OpenedHistory {
    int fd = -1;
    int error = 0;
    bool regular = true;
};

OpenedHistory open_history(const std::string& path) {
    OpenedHistory opened;
    opened.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened.fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat status {};
    opened.regular = ::fstat(opened.fd, &status) == 0 && S_ISREG(status.st_mode);
    return opened;
}

/// Reads an open history file into libedit's history, through the descriptor itself.
void read_into_history(int fd) { (void)read_history(("/dev/fd/" + std::to_string(fd)).c_str()); }

bool write_all(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

HistoryFile::HistoryFile(std::string path, std::ostream& err, std::chrono::milliseconds lock_wait)
    : path_(std::move(path)), err_(err), lock_wait_(lock_wait) {}

bool HistoryFile::fail(const std::string& what, const std::string& reason) {
    err_ << "screens play: " << what << " " << content::in_quotes(path_) << ": " << reason
         << "; the lines of this session are not kept\n";
    kept_ = false;
    return false;
}

bool HistoryFile::load() {
    const OpenedHistory opened = open_history(path_);
    const Descriptor closing(opened.fd);
    if (opened.fd < 0 && opened.error == ENOENT) return true; // the first session
    if (opened.fd < 0) return fail("cannot read the history", std::strerror(opened.error));
    if (!opened.regular) return fail("the history", "not a regular file");
    read_into_history(opened.fd);
    return true;
}

void HistoryFile::add(const std::string& line) {
    add_history(line.c_str());
    added_.push_back(line);
    if (added_.size() > static_cast<std::size_t>(max_lines)) added_.erase(added_.begin());
}

bool HistoryFile::save() {
    if (!kept_ || added_.empty()) return kept_;
    namespace fs = std::filesystem;
    // A link to the history keeps pointing at it: the file beside its target is written.
    std::error_code ignored;
    fs::path target = fs::weakly_canonical(path_, ignored);
    if (target.empty()) target = path_;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();

    // One session at a time: the others wait for the lock of the folder, a short while.
    const Descriptor lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() < 0) return fail("cannot save the history", std::strerror(errno));
    for (const auto until = std::chrono::steady_clock::now() + lock_wait_; ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0;) {
        if (errno != EWOULDBLOCK && errno != EINTR) return fail("cannot save the history", std::strerror(errno));
        if (std::chrono::steady_clock::now() >= until)
            return fail("cannot save the history", "another session holds its lock");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // What the file holds by now, and this session's lines after it.
    const OpenedHistory now = open_history(target.string());
    const Descriptor closing(now.fd);
    if (now.fd < 0 && now.error != ENOENT) return fail("cannot save the history", std::strerror(now.error));
    if (!now.regular) return fail("the history", "not a regular file");
    clear_history();
    if (now.fd >= 0) read_into_history(now.fd);
    for (const std::string& line : added_) add_history(line.c_str());
    std::string text(history_cookie);
    if (HIST_ENTRY** entries = history_list()) {
        for (int i = 0; entries[i] != nullptr; ++i) (text += encoded(entries[i]->line)) += '\n';
    }

    // Written whole beside it, then put in its place: a crash leaves the old file or the new.
    std::string temporary = target.string() + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0) return fail("cannot save the history", std::strerror(errno));
    int error = 0;
    if (!write_all(out.get(), text) || ::fsync(out.get()) != 0) error = errno;
    if (const int closed = out.close(); error == 0) error = closed;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        (void)::unlink(temporary.c_str());
        return fail("cannot save the history", std::strerror(error));
    }
    (void)::fsync(lock.get()); // the folder: its new entry too
    added_.clear();
    return true;
}

std::unique_ptr<LineInput> stream_lines(std::istream& in, std::ostream& prompt_out) {
    return std::make_unique<StreamLines>(in, prompt_out);
}

std::unique_ptr<LineInput> edited_lines(std::optional<std::string> history_file, std::ostream& err, Completer complete) {
    return std::make_unique<EditedLines>(std::move(history_file), err, std::move(complete));
}

std::optional<std::string> play_history_file() {
    std::filesystem::path folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && *state == '/') {
        folder = state;
    } else if (home != nullptr && *home != '\0') {
        folder = std::filesystem::path(home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    folder /= "screens";
    std::error_code ignored; // a folder that cannot be made is said when the history is saved
    std::filesystem::create_directories(folder, ignored);
    return (folder / "play_history").string();
}

} // namespace app::cli
