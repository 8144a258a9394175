// The typed history of `screens play` in its file: sessions that merge, a save that leaves the
// old file whole when it fails, and files that are no history, each said once.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/cli/line_input.hpp"
#include "tests/support/process.hpp"

namespace {

using app::cli::HistoryFile;
using screens_test::ScratchDir;

namespace fs = std::filesystem;

/// The lines of a history file as libedit writes them.
std::string history_text(const std::vector<std::string>& lines) {
    std::string text = "_HiStOrY_V2_\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

/// One session: the file read at its start, its lines, saved at its end.
struct Session {
    std::ostringstream err;
    HistoryFile history;

    explicit Session(const std::string& path, std::chrono::milliseconds lock_wait = std::chrono::seconds(5))
        : history(path, err, lock_wait) {}
};

TEST(History, SessionsAtOnceEachAddTheirLinesToWhatTheFileHolds) {
    const ScratchDir dir;
    const std::string path = dir.write("play_history", history_text({"frames\\0401"}));
    Session first(path);
    Session second(path);
    ASSERT_TRUE(first.history.load());
    ASSERT_TRUE(second.history.load());
    first.history.add("tap ltr_00");
    first.history.add("back");
    second.history.add("hold ltr_01 0.5");
    // The second ends first; the first adds its lines after the second's.
    EXPECT_TRUE(second.history.save());
    EXPECT_TRUE(first.history.save());
    EXPECT_EQ(dir.read("play_history"),
              history_text({"frames\\0401", "hold\\040ltr_01\\0400.5", "tap\\040ltr_00", "back"}));
    EXPECT_EQ(first.err.str() + second.err.str(), "");
    // Read back, the file gives the lines as typed, a tab, a backslash and UTF-8 too.
    Session third(path);
    ASSERT_TRUE(third.history.load());
    third.history.add("a\tb\\c \xC3\xA9");
    ASSERT_TRUE(third.history.save());
    Session fourth(path);
    ASSERT_TRUE(fourth.history.load());
    fourth.history.add("x");
    ASSERT_TRUE(fourth.history.save());
    EXPECT_EQ(dir.read("play_history"), history_text({"frames\\0401", "hold\\040ltr_01\\0400.5", "tap\\040ltr_00",
                                                     "back", "a\\011b\\134c\\040\\303\\251", "x"}));
    EXPECT_EQ((fs::status(path).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(History, KeepsTheLastLinesUpToItsMost) {
    const ScratchDir dir;
    const std::string path = (dir.path() / "play_history").string();
    Session session(path);
    ASSERT_TRUE(session.history.load()); // no file yet: an empty history
    for (int i = 0; i < HistoryFile::max_lines + 5; ++i) session.history.add("frames " + std::to_string(i));
    ASSERT_TRUE(session.history.save());
    const std::string text = dir.read("play_history");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), HistoryFile::max_lines + 1);
    EXPECT_TRUE(text.starts_with("_HiStOrY_V2_\nframes\\0405\n")) << text.substr(0, 40);
    EXPECT_TRUE(text.ends_with("frames\\0401004\n"));
}

TEST(History, ASaveReplacesTheFileWholeAndOneThatFailsLeavesItAsItWas) {
    const ScratchDir dir;
    const std::string old_text = history_text({"tap\\040ltr_00"});
    const std::string path = dir.write("play_history", old_text);
    {
        // The new file takes the old one's place: who holds the old one sees it whole.
        Session session(path);
        ASSERT_TRUE(session.history.load());
        session.history.add("back");
        const int old_file = ::open(path.c_str(), O_RDONLY);
        ASSERT_TRUE(session.history.save());
        std::string seen(old_text.size() + 10, '\0');
        seen.resize(static_cast<std::size_t>(::pread(old_file, seen.data(), seen.size(), 0)));
        ::close(old_file);
        EXPECT_EQ(seen, old_text);
        EXPECT_EQ(dir.read("play_history"), history_text({"tap\\040ltr_00", "back"}));
    }
    // A write that fails (a file-size limit stands in for a full disk): said, and the file stays.
    const std::string kept = dir.read("play_history");
    Session session(path);
    ASSERT_TRUE(session.history.load());
    session.history.add("frames 1");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit low{8, before.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    const bool saved = session.history.save();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(session.err.str(), "screens play: cannot save the history '" + path +
                                     "': File too large; the lines of this session are not kept\n");
    EXPECT_EQ(dir.read("play_history"), kept);
    // No half-written file is left beside it.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"play_history"});
}

TEST(History, AFileThatIsNoHistoryIsSaidOnceAndTheSessionGoesOnWithoutIt) {
    struct Row {
        const char* what;
        void (*make)(const std::string& path);
        fs::file_type type;
    };
    const Row rows[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, fs::file_type::directory},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ScratchDir dir;
        const std::string path = (dir.path() / "play_history").string();
        row.make(path);
        Session session(path);
        EXPECT_FALSE(session.history.load()); // at once: a FIFO's open does not wait for a writer
        session.history.add("tap ltr_00");
        EXPECT_FALSE(session.history.save());
        EXPECT_EQ(session.err.str(),
                  "screens play: the history '" + path + "': not a regular file; the lines of this session are not kept\n");
        EXPECT_EQ(fs::status(path).type(), row.type); // left as it was
    }
    // The history turns into one between the start and the save.
    const ScratchDir dir;
    const std::string path = (dir.path() / "play_history").string();
    Session session(path);
    ASSERT_TRUE(session.history.load());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    session.history.add("back");
    EXPECT_FALSE(session.history.save());
    EXPECT_NE(session.err.str().find("not a regular file"), std::string::npos) << session.err.str();
}

TEST(History, ALinkKeepsPointingAtTheHistory) {
    const ScratchDir dir;
    const std::string target = dir.write("kept", history_text({"back"}));
    const std::string link = (dir.path() / "play_history").string();
    fs::create_symlink(target, link);
    Session session(link);
    ASSERT_TRUE(session.history.load());
    session.history.add("tap ltr_00");
    ASSERT_TRUE(session.history.save());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(dir.read("kept"), history_text({"back", "tap\\040ltr_00"}));
}

TEST(History, ASaveWaitsForTheLockOfAnotherSessionAndSaysWhenItNeverComes) {
    const ScratchDir dir;
    const std::string path = dir.write("play_history", history_text({"back"}));
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Session session(path, std::chrono::milliseconds(50));
    ASSERT_TRUE(session.history.load());
    session.history.add("tap ltr_00");
    EXPECT_FALSE(session.history.save());
    EXPECT_NE(session.err.str().find("another session holds its lock"), std::string::npos) << session.err.str();
    EXPECT_EQ(dir.read("play_history"), history_text({"back"}));
    ::close(held);
}

} // namespace
