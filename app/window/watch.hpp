// The live preview's watch over a content file and its pictures: inotify on their folders
// (editors save by writing a new file and renaming it over the old one, which a watch on the
// file itself would lose), read on a thread of its own, which calls back once the writes of a
// save have settled.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>


namespace app::window {

class ContentWatch {
public:
    /// How long the files must be quiet after a change before `changed` is called: an editor
    /// writes a save in several steps (truncate, write, rename, a backup file).
    static constexpr std::chrono::milliseconds settle{40};
    /// A file that keeps changing (a long copy) is reloaded at least this often, so that the
    /// maker sees where it stands; a half-written file is only an error until the next change.
    static constexpr std::chrono::milliseconds longest_wait{500};

    /// `changed` is called on the watch's own thread, never while a call of `watch` runs.
    explicit ContentWatch(std::function<void()> changed);
    ~ContentWatch();
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    /// Empty when the watch runs; else why it cannot (no inotify), in one line.
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }

    /// Watches these files from now on, in place of those before: a change to any of them
    /// (written, replaced by a rename, removed, made) calls back. Returns a line for each
    /// folder that cannot be watched.
    std::vector<std::string> watch(const std::vector<std::filesystem::path>& files);

private:
    void run();
    /// Reads what inotify has; true when a watched file is among it.
    bool read_events();

    std::function<void()> changed_;
    std::string problem_;
    int inotify_ = -1;
    int stop_[2] = {-1, -1};

    std::mutex mutex_;
    std::map<int, std::set<std::string>> names_;     ///< by watch: the file names in its folder
    std::map<std::string, int> folders_;             ///< the watch of each folder
    std::thread thread_;
};

/// The files a content file's preview watches: the file and each of its pictures.
[[nodiscard]] std::vector<std::filesystem::path> watched_files(const std::filesystem::path& content_file,
                                                               const std::filesystem::path& folder,
                                                               const std::vector<std::string>& pictures);

} // namespace app::window
