// The lines that a person types to `screens play`: with line editing, history and Tab
// completion on a terminal (libedit), or plainly from a stream.
#pragma once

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

/// Lines edited on the terminal of standard input, shown on standard error, with the history
/// kept in `history_file` (none: no history kept) and Tab completing through `complete`.
/// Only one may exist at a time.
[[nodiscard]] std::unique_ptr<LineInput> edited_lines(std::optional<std::string> history_file, Completer complete);

/// Where the history of `screens play` is kept: $XDG_STATE_HOME/screens/play_history, else
/// ~/.local/state/screens/play_history; none when neither variable is set. The folder is made.
[[nodiscard]] std::optional<std::string> play_history_file();

} // namespace app::cli
