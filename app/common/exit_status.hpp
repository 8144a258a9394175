// How both programs end: one rule from what a run came to to its exit status, and the words
// that each --help (and so each man page's EXIT STATUS) gives it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace app {

/// What a run came to. Every command of both programs ends with one of these, and its --help
/// lists the ones that it can come to.
enum class Outcome : unsigned char {
    Done,          ///< it did what it was asked
    NotThere,      ///< a screen or control that the command line or a script names is not there
    ExpectFailed,  ///< a script's `expect` found another screen
    NotReached,    ///< the walk of `play --cover` never reached a screen or a control
    TracesDiffer,  ///< the trace of a run is not the one it was compared with (`play --compare`)
    ShotsDiffer,   ///< `screens-app --shots --compare` found screens changed, added or gone
    ContentErrors, ///< `check` found errors in the content
    NoWindow,      ///< no window could be opened (no display, say)
    NotWritten,    ///< the output could not be written (a full disk, a closed standard output)
    BadUsage,      ///< an unknown option or command, a missing value, a value out of its range
    BadContent,    ///< a content file that cannot be read or has errors
    BadScript,     ///< a script that cannot be read or has lines that are no commands
    BadTrace,      ///< a trace to compare with that cannot be read or is no text
    OutOfMemory,   ///< memory ran out
    Interrupted,   ///< Ctrl-C stopped it
};

struct ExitRule {
    Outcome outcome;
    int status;
    std::string_view when; ///< how --help says it, after "when"
};

/// The rule, in the order --help gives it: outcomes of one status together, lowest first.
inline constexpr std::array<ExitRule, 15> exit_rules{{
    {Outcome::Done, 0, "it succeeds"},
    {Outcome::NotThere, 1, "a screen or control that it names is not there"},
    {Outcome::ExpectFailed, 1, "an expect fails"},
    {Outcome::NotReached, 1, "--cover never reaches a screen or control"},
    {Outcome::TracesDiffer, 1, "the trace differs from the one of --compare"},
    {Outcome::ShotsDiffer, 1, "--shots --compare finds screens changed, added or gone"},
    {Outcome::ContentErrors, 1, "check finds errors in the content"},
    {Outcome::NoWindow, 1, "no window can be opened (there is no display)"},
    {Outcome::NotWritten, 1, "the output cannot be written"},
    {Outcome::BadUsage, 2, "the command line is wrong"},
    {Outcome::BadContent, 2, "a content file cannot be used"},
    {Outcome::BadScript, 2, "a script cannot be used"},
    {Outcome::BadTrace, 2, "the trace of --compare cannot be used"},
    {Outcome::OutOfMemory, 3, "memory runs out"},
    {Outcome::Interrupted, 130, "Ctrl-C stops it"}, // 128 + SIGINT, as shells count it
}};

/// The exit status of an outcome.
[[nodiscard]] constexpr int exit_status(Outcome outcome) noexcept {
    for (const ExitRule& rule : exit_rules) {
        if (rule.outcome == outcome) return rule.status;
    }
    return 1;
}

/// The "Exit status:" block of a --help, for the outcomes that a program or a command can come
/// to: a line a status, "  1    when A, B or C", wrapped to 79 columns. The man pages take their
/// EXIT STATUS section from it.
[[nodiscard]] std::string exit_status_help(std::span<const Outcome> outcomes);

/// The first line of that block, by which the man pages find it.
inline constexpr std::string_view exit_status_heading = "Exit status:";

} // namespace app
