// The desktop's link handler, started and reaped.
#include "app/window/link_opener.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// Starts the opener program on a link and collects its exit status later without blocking. open
// records each started child in running_; reap polls those children, drops the ended ones and
// returns the failures. Nothing else removes an entry, so reap has to be called repeatedly while
// openers run.
extern char** environ;

namespace app::window {

LinkOpener::~LinkOpener() { (void)reap(); }

std::string LinkOpener::open(std::string_view link, Clock::time_point now) {
    std::string argument(link);
    // posix_spawnp takes pointers to mutable characters, hence the copy of the link, which moves
    // into running_ once the start has succeeded.
    char* argv[] = {program_.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    if (error == ENOENT) return "no " + program_ + " is installed to hand it to";
    if (error != 0) return program_ + " could not be started: " + std::strerror(error);
    running_.push_back(Running{pid, std::move(argument), now});
    return {};
}

std::vector<LinkOpener::Failure> LinkOpener::reap() {
    std::vector<Failure> failures;
    std::erase_if(running_, [&](const Running& r) {
        int status = 0;
        const pid_t ended = ::waitpid(r.pid, &status, WNOHANG);
        // With WNOHANG, 0 means the child still runs, so its entry stays for the next call.
        if (ended == 0) return false;
        if (ended == -1) return true; // no longer ours to wait for
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            failures.push_back(
                {r.link, program_ + " ended with status " + std::to_string(WEXITSTATUS(status))});
        } else if (WIFSIGNALED(status)) {
            failures.push_back(
                {r.link, program_ + " was ended by signal " + std::to_string(WTERMSIG(status))});
        }
        return true;
    });
    return failures;
}

bool LinkOpener::watching(Clock::time_point now) const noexcept {
    // An opener that has ended still counts here until reap removes it.
    return std::any_of(running_.begin(), running_.end(),
                       [&](const Running& r) { return now - r.started < watched; });
}

} // namespace app::window
