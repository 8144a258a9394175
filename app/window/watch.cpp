// The live preview's watch: inotify on folders, a thread that settles a save's writes into one
// call, and the screen that a reload stays on.
#include "app/window/watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>


namespace app::window {
namespace {

// Every way a file in a folder can change: written and closed, replaced by a rename, moved
// away, removed, made, or still being written (a long write that is never closed soon).
constexpr std::uint32_t file_events =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
// The folder itself went (or was moved away): whatever was in it is gone.
constexpr std::uint32_t folder_events = IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

ContentWatch::ContentWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
        problem_ = std::string("cannot watch files (inotify: ") + std::strerror(errno) + ")";
        return;
    }
    if (::pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0) {
        problem_ = std::string("cannot watch files (pipe: ") + std::strerror(errno) + ")";
        ::close(inotify_);
        inotify_ = -1;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

ContentWatch::~ContentWatch() {
    if (thread_.joinable()) {
        const char stop = 1;
        while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    for (const int fd : {stop_[0], stop_[1], inotify_}) {
        if (fd >= 0) ::close(fd);
    }
}

std::vector<std::string> ContentWatch::watch(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> problems;
    if (inotify_ < 0) return problems;
    std::map<std::string, std::set<std::string>> wanted;
    for (const std::filesystem::path& file : files) {
        std::filesystem::path folder = file.parent_path();
        if (folder.empty()) folder = ".";
        wanted[folder.string()].insert(file.filename().string());
    }
    const std::lock_guard lock(mutex_);
    std::map<int, std::set<std::string>> names;
    std::map<std::string, int> folders;
    for (auto& [folder, in_it] : wanted) {
        // The same folder gives the same watch back; one made anew under the same name, a new one.
        const int wd = ::inotify_add_watch(inotify_, folder.c_str(), file_events | folder_events | IN_ONLYDIR);
        if (wd < 0) {
            problems.push_back(folder + ": cannot be watched: " + std::strerror(errno));
            continue;
        }
        names[wd].insert(in_it.begin(), in_it.end());
        folders[folder] = wd;
    }
    for (const auto& [wd, unused] : names_) {
        if (names.find(wd) == names.end()) ::inotify_rm_watch(inotify_, wd);
    }
    names_ = std::move(names);
    folders_ = std::move(folders);
    return problems;
}

bool ContentWatch::read_events() {
    // Aligned as inotify's records are.
    alignas(struct inotify_event) std::array<char, 16384> buffer{};
    bool relevant = false;
    for (;;) {
        const ssize_t got = ::read(inotify_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return relevant;
        const std::lock_guard lock(mutex_);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // Too many at once: something may have changed.
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                relevant = true;
                continue;
            }
            const auto folder = names_.find(event->wd);
            if (folder == names_.end()) continue;
            if ((event->mask & (folder_events | IN_IGNORED)) != 0) {
                relevant = true;
                continue;
            }
            if (event->len > 0 && folder->second.count(event->name) > 0) relevant = true;
        }
    }
}

void ContentWatch::run() {
    using Clock = std::chrono::steady_clock;
    std::array<pollfd, 2> fds{pollfd{inotify_, POLLIN, 0}, pollfd{stop_[0], POLLIN, 0}};
    bool pending = false;
    Clock::time_point first{};
    for (;;) {
        int timeout = -1;
        if (pending) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first + longest_wait - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, std::min(left.count(), settle.count())));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) return;
        const bool quiet = ready == 0;
        if ((fds[0].revents & POLLIN) != 0 && read_events() && !pending) {
            pending = true;
            first = Clock::now();
        }
        if (pending && (quiet || Clock::now() - first >= longest_wait)) {
            pending = false;
            changed_();
        }
    }
}

std::vector<std::filesystem::path> watched_files(const std::filesystem::path& content_file,
                                                 const std::filesystem::path& folder,
                                                 const std::vector<std::string>& pictures) {
    std::vector<std::filesystem::path> files{content_file};
    for (const std::string& picture : pictures) {
        // A picture in a folder below the content's: that folder can be swapped too.
        std::filesystem::path below = folder;
        const std::filesystem::path relative(picture);
        for (auto step = relative.begin(); step != relative.end(); ++step) {
            below /= *step;
            files.push_back(below.lexically_normal());
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

} // namespace app::window
