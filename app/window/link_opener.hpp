// Handing a link to the desktop's link handler (xdg-open) and learning whether it could: SDL's
// own SDL_OpenURL reports success as soon as its helper process starts, so a link that the
// system has no program for (xdg-open's "no method available") was never said to fail.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace app::window {

/// Starts the opener program on each link, with the link as its one argument (no shell), and
/// reaps it later without waiting: an opener that could not start, or that ends with another
/// status than 0, is a link that could not be opened.
class LinkOpener {
public:
    using Clock = std::chrono::steady_clock;

    /// How long an opener is watched closely (the window wakes often for it); one that runs
    /// longer (a browser that keeps it) is still reaped, at the window's idle pace.
    static constexpr std::chrono::seconds watched{10};

    explicit LinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;
    /// Reaps what has ended; one that still runs is left to run.
    ~LinkOpener();

    /// A failed start is said at once: its reason, else empty.
    [[nodiscard]] std::string open(std::string_view link, Clock::time_point now = Clock::now());

    struct Failure {
        std::string link;
        std::string why;
    };
    /// The openers that ended since the last call and could not open their link.
    [[nodiscard]] std::vector<Failure> reap();

    /// Whether an opener started less than `watched` ago still runs.
    [[nodiscard]] bool watching(Clock::time_point now = Clock::now()) const noexcept;

private:
    struct Running {
        pid_t pid;
        std::string link;
        Clock::time_point started;
    };
    std::string program_;
    std::vector<Running> running_;
};

} // namespace app::window
