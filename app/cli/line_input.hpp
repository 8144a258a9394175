// The lines that a person types to `screens play`: with line editing, history and Tab
// completion on a terminal (libedit), or plainly from a stream.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::cli {

/// The words that may stand where the cursor is: `before` is the line up to the word being
/// completed, `word` the part of it typed so far.
using Completer = std::function<std::vector<std::string>(std::string_view before, std::string_view word)>;

/// Where typed lines come from.
class LineInput {
public:
    virtual ~LineInput() = default;
    /// The next line, without its newline, after showing the prompt; none at the end of input
    /// and when Ctrl-C interrupted the line (see interrupted()).
    [[nodiscard]] virtual std::optional<std::string> read_line(std::string_view prompt) = 0;
};

/// Lines read from a stream, the prompt written to `prompt_out`.
[[nodiscard]] std::unique_ptr<LineInput> stream_lines(std::istream& in, std::ostream& prompt_out);

/// The history of typed lines, kept in a file from session to session. The file is read at
/// the start; at the end, the lines of this session are added to what the file holds by then
/// (another session may have saved meanwhile), under a lock, into a new file that then takes
/// the old one's place: sessions at once all keep their lines, and a crash or a full disk
/// leaves the old file whole. A file that is no regular file (a FIFO, a folder) or cannot be
/// read or saved is said on `err` once, and the session goes on without it.
class HistoryFile {
public:
    /// The most lines kept.
    static constexpr int max_lines = 1000;

    HistoryFile(std::string path, std::ostream& err, std::chrono::milliseconds lock_wait = std::chrono::seconds(5));

    /// Reads the file into the editor's history (libedit's, one a process). No file yet is
    /// an empty history; false, with a message, when the history cannot be kept.
    bool load();
    /// Remembers a line of this session.
    void add(const std::string& line);
    /// Adds this session's lines to the file; false, with a message, when they are not saved.
    bool save();

private:
    [[nodiscard]] bool fail(const std::string& what, const std::string& reason);

    std::string path_;
    std::ostream& err_;
    std::chrono::milliseconds lock_wait_;
    bool kept_ = true;
    std::vector<std::string> added_;
};

/// Lines edited on the terminal of standard input, shown on standard error, with the history
/// kept in `history_file` (none: no history kept; messages about it on `err`) and Tab
/// completing through `complete`. Only one may exist at a time.
[[nodiscard]] std::unique_ptr<LineInput> edited_lines(std::optional<std::string> history_file, std::ostream& err,
                                                      Completer complete);

/// Where the history of `screens play` is kept: $XDG_STATE_HOME/screens/play_history, else
/// ~/.local/state/screens/play_history; none when neither variable is set. The folder is made
/// where it can be (where it cannot, saving says why).
[[nodiscard]] std::optional<std::string> play_history_file();

} // namespace app::cli
