// The pictures of the screens in sight: decoded on the worker, which wakes the loop; broken
// pictures (a file changed after the check) are broken with the reason, never a crash; and
// only the open and the last screen keep theirs.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "app/window/picture_cache.hpp"

namespace app::window {
namespace {
namespace fs = std::filesystem;

// The fixture draws into a 64 by 64 surface in memory, so no window is needed, and works in a
// temporary folder of its own. A test writes its pictures first, then names them with
// show_screen() and calls settle(), which plays the part of the window's loop. The worker and the
// test share wakes_, so both touch it only under mutex_.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No SDL subsystem is asked for, since a software renderer over a surface needs no video
        // driver.
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        // The process id keeps test processes that run side by side apart. The same path is
        // spelled out again for files_, and the two must stay equal, or the cache would read from
        // another folder than the one the tests fill.
        folder_ = fs::temp_directory_path() / ("picture_cache_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "pictures");
    }
    void TearDown() override {
        // The cache goes first. Destroying the renderer also frees its textures, and mutex_ and
        // woken_, which the wake callback uses, are declared after cache_, so they would be
        // destroyed before it if it were left to the destructor.
        cache_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
        fs::remove_all(folder_);
        SDL_Quit();
    }

    // Writes a picture of one colour, as JPEG if the name ends in .jpg and as PNG otherwise. The
    // name is relative to folder_, and its subfolder must already exist.
    void picture(const std::string& name, int width, int height) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(surface, nullptr, 0xFF336699);
        const std::string path = (folder_ / name).string();
        ASSERT_EQ(name.ends_with(".jpg") ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str()), 0);
        SDL_FreeSurface(surface);
    }
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when this returns.
    void file(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    // Makes the cache on first use, so a test that never calls this starts none, and all later
    // calls in the test share it.
    PictureCache& cache() {
        if (!cache_) {
            cache_ = std::make_unique<PictureCache>(files_, [this] {
                {
                    // The lock ends before the notify, so a woken thread does not have to wait for
                    // the mutex again.
                    const std::lock_guard lock(mutex_);
                    ++wakes_;
                }
                woken_.notify_all();
            });
        }
        return *cache_;
    }

    /// Waits for the worker and makes the textures, as the window's loop does on each wake.
    void settle() {
        // Gives up after 500 rounds of at most 10 ms waiting each, about five seconds, without
        // failing by itself: the caller's expectations then show what is not ready. A wake that
        // comes between busy() and the wait is missed, and the short timeout makes up for it.
        for (int i = 0; i < 500; ++i) {
            (void)cache().upload(renderer_, 1.0);
            if (!cache().busy()) break;
            std::unique_lock lock(mutex_);
            woken_.wait_for(lock, std::chrono::milliseconds(10));
        }
    }

    fs::path folder_;
    // Initialised before SetUp() runs, when folder_ is still empty, which is why it cannot be
    // built from folder_.
    content::FolderPictures files_{fs::temp_directory_path() / ("picture_cache_test_" + std::to_string(::getpid()))};
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<PictureCache> cache_;
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
};

TEST_F(PictureCacheTest, PicturesAreDecodedOffTheLoopAndWakeItOnceEach) {
    picture("pictures/a.png", 40, 30);
    picture("pictures/b.jpg", 16, 8);
    // A picture no screen has asked for yet reads as loading, not as broken.
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Loading);
    cache().show_screen({"pictures/a.png", "pictures/b.jpg"});
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Loading);
    settle();
    const PictureState a = cache().state("pictures/a.png");
    ASSERT_EQ(a.is, PictureState::Is::Ready) << a.problem;
    EXPECT_NE(a.texture, nullptr);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 30);
    EXPECT_EQ(cache().state("pictures/b.jpg").is, PictureState::Is::Ready);
    // Four bytes a pixel: 1200 + 128 pixels make 5312 bytes.
    EXPECT_EQ(cache().texture_bytes(), std::size_t{(40 * 30 + 16 * 8) * 4});
    // The worker writes wakes_, so it is read under the lock too. Two pictures give two wakes.
    const std::lock_guard lock(mutex_);
    EXPECT_EQ(wakes_, 2);
}

TEST_F(PictureCacheTest, APictureThatBrokeAfterTheCheckIsBrokenWithItsReason) {
    picture("pictures/whole.png", 20, 20);
    std::string png;
    {
        // The valid bytes are read before whole.png is emptied below, as cut.png is made from
        // them.
        std::ifstream in(folder_ / "pictures/whole.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    file("pictures/text.png", "not a picture at all");
    // Sixty bytes hold the PNG signature (8) and the whole header chunk (25) but not the full
    // picture, so the file is recognised as PNG and fails only in decoding.
    file("pictures/cut.png", png.substr(0, 60));
    // One side is over 8192 while the picture has just 9000 pixels, so it is the side that is
    // refused and not the amount of memory.
    picture("pictures/wide.png", 9000, 1);
    fs::resize_file(folder_ / "pictures/whole.png", 0);
    {
        std::ofstream big(folder_ / "pictures/big.png", std::ios::binary);
    }
    // Growing an empty file gives it its size without writing 17 MiB of data; one MiB over the
    // limit is enough.
    fs::resize_file(folder_ / "pictures/big.png", std::uintmax_t{17} * 1024 * 1024);
    // The path has no ".." in it, so only following the link shows that it leaves the folder.
    fs::create_directory_symlink("/etc", folder_ / "pictures/out");
    struct Row {
        std::string path;
        std::string_view reason;
    };
    const Row rows[] = {
        {"pictures/text.png", "no PNG or JPEG"},
        {"pictures/cut.png", "cannot be decoded"},
        {"pictures/wide.png", "8192"},
        {"pictures/whole.png", "no PNG or JPEG"},
        {"pictures/big.png", "16 MiB"},
        {"pictures/missing.png", "No such file"},
        {"pictures/out/hostname", "leads out of the content's folder"},
    };
    std::vector<std::string> paths;
    for (const Row& row : rows)
        paths.push_back(row.path);
    cache().show_screen(paths);
    settle();
    const std::vector<std::string> problems = cache().take_problems();
    EXPECT_EQ(problems.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const PictureState state = cache().state(row.path);
        EXPECT_EQ(state.is, PictureState::Is::Broken);
        EXPECT_EQ(state.texture, nullptr);
        EXPECT_NE(state.problem.find(row.reason), std::string_view::npos) << state.problem;
        // The path is looked for with its quotes, and the reason must stand in the same message,
        // so a message about another picture cannot satisfy the row.
        const bool logged = std::any_of(problems.begin(), problems.end(), [&](const std::string& message) {
            return message.find("'" + row.path + "'") != std::string::npos && message.find(row.reason) != std::string::npos;
        });
        EXPECT_TRUE(logged);
    }
    // Taking the problems empties the list, and asking for the states above has not reported them
    // again.
    EXPECT_TRUE(cache().take_problems().empty());
}

TEST_F(PictureCacheTest, OnlyTheOpenAndTheLastScreenKeepTheirPictures) {
    for (const char* name : {"pictures/a.png", "pictures/b.png", "pictures/c.png"})
        picture(name, 10, 10);
    cache().show_screen({"pictures/a.png"});
    settle();
    cache().show_screen({"pictures/b.png"});
    settle();
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Ready) << "the last screen's";
    EXPECT_EQ(cache().size(), 2U);
    // The open screen has c and b, the last one had b. A picture on both counts once, so two
    // remain and a is dropped.
    cache().show_screen({"pictures/c.png", "pictures/b.png"});
    settle();
    EXPECT_EQ(cache().size(), 2U);
    EXPECT_EQ(cache().state("pictures/b.png").is, PictureState::Is::Ready);
    EXPECT_EQ(cache().texture_bytes(), std::size_t{2 * 10 * 10 * 4});
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Loading) << "two screens ago: gone";
    // Back to the first: decoded again; the last screen's stay.
    cache().show_screen({"pictures/a.png"});
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Loading);
    settle();
    EXPECT_EQ(cache().state("pictures/a.png").is, PictureState::Is::Ready);
    EXPECT_EQ(cache().state("pictures/c.png").is, PictureState::Is::Ready);
    // An empty screen is open now and the last one had just a, so b and c are let go.
    cache().show_screen({});
    EXPECT_EQ(cache().size(), 1U);
    // The textures that went are freed by the next uploads, not in the frame of the change.
    EXPECT_EQ(cache().texture_bytes(), std::size_t{3 * 10 * 10 * 4});
    EXPECT_TRUE(cache().busy());
    // This one call frees both textures, 1200 bytes down to 400, and returns false because nothing
    // is left to do.
    EXPECT_FALSE(cache().upload(renderer_, 1.0));
    EXPECT_EQ(cache().texture_bytes(), std::size_t{10 * 10 * 4});
    EXPECT_FALSE(cache().busy());
}

TEST_F(PictureCacheTest, UploadsKeepToTheirBudgetAndSayWhatIsLeft) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back("pictures/p" + std::to_string(i) + ".png");
        picture(paths.back(), 8, 8);
    }
    cache().show_screen(paths);
    {
        // None is taken until the worker is done with all four.
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock before waiting, so wakes that came earlier are
        // not lost.
        ASSERT_TRUE(woken_.wait_for(lock, std::chrono::seconds(10), [this] { return wakes_ == 4; }));
    }
    // A budget of nothing still takes one a call.
    EXPECT_TRUE(cache().upload(renderer_, 0.0));
    EXPECT_EQ(cache().state(paths[0]).is, PictureState::Is::Ready) << "in content order";
    EXPECT_EQ(cache().state(paths[1]).is, PictureState::Is::Loading);
    EXPECT_TRUE(cache().upload(renderer_, 0.0));
    EXPECT_TRUE(cache().upload(renderer_, 0.0));
    // The fourth call takes the last of the four pictures, so this is the first to say that
    // nothing is left.
    EXPECT_FALSE(cache().upload(renderer_, 0.0));
    EXPECT_FALSE(cache().busy());
}

// The width is the smaller of the room and the picture's width times the scale, and the height
// keeps the proportion: 200 by 100 at scale 3 would be 600 wide, is cut to 400, and so is 200
// high. With no width or no room both sides are 0.
TEST(PictureSize, APictureFillsTheColumnButIsNeverDrawnLargerThanItsSizeTimesTheScale) {
    struct Row {
        std::uint32_t width, height;
        float room, scale;
        DrawnSize want;
    };
    const Row rows[] = {
        {1000, 500, 400.0F, 1.0F, {400.0F, 200.0F}}, // narrowed to the column
        {200, 100, 400.0F, 1.0F, {200.0F, 100.0F}},  // never up past its own size
        {200, 100, 400.0F, 1.5F, {300.0F, 150.0F}},  // its own size times the scale
        {200, 100, 400.0F, 3.0F, {400.0F, 200.0F}},  // and still within the column
        {0, 100, 400.0F, 1.0F, {0.0F, 0.0F}},
        {100, 100, 0.0F, 1.0F, {0.0F, 0.0F}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " in " + std::to_string(row.room));
        const DrawnSize got = drawn_size(row.width, row.height, row.room, row.scale);
        EXPECT_EQ(got.width, row.want.width);
        EXPECT_EQ(got.height, row.want.height);
    }
}

} // namespace
} // namespace app::window
