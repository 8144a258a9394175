// Typed lines: libedit's readline interface on a terminal, std::getline elsewhere.
#include "app/cli/line_input.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>

#include <editline/readline.h>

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
    EditedLines(std::optional<std::string> history_file, Completer complete)
        : history_file_(std::move(history_file)), complete_(std::move(complete)) {
        rl_instream = stdin;
        rl_outstream = stderr; // the trace alone goes to standard output
        rl_catch_signals = 0;  // Ctrl-C reaches the program's own handler
        rl_attempted_completion_function = complete_word;
        rl_basic_word_break_characters = " \t";
        active_completer = &complete_;
        using_history();
        stifle_history(1000);
        if (history_file_) (void)read_history(history_file_->c_str());
    }
    EditedLines(const EditedLines&) = delete;
    EditedLines& operator=(const EditedLines&) = delete;
    ~EditedLines() override {
        if (history_file_) (void)write_history(history_file_->c_str());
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
        if (end != std::string::npos) add_history(line.substr(0, end + 1).c_str());
        return line;
    }

private:
    std::optional<std::string> history_file_;
    Completer complete_;
};

} // namespace

std::unique_ptr<LineInput> stream_lines(std::istream& in, std::ostream& prompt_out) {
    return std::make_unique<StreamLines>(in, prompt_out);
}

std::unique_ptr<LineInput> edited_lines(std::optional<std::string> history_file, Completer complete) {
    return std::make_unique<EditedLines>(std::move(history_file), std::move(complete));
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
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::nullopt;
    return (folder / "play_history").string();
}

} // namespace app::cli
