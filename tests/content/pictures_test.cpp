// The pictures of a content: which paths can name one, what stb_image makes of the bytes,
// and that the check looks at each file once and gives the views each picture's size.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "content/loader.hpp"
#include "content/pictures.hpp"

namespace {

namespace fs = std::filesystem;

// Has to name the folder that holds welcome/, because the sizes expected below belong to the
// pictures stored there.
const fs::path examples = fs::path(EXAMPLES_DIR);

// Binary mode matters, since a translated line ending would damage a picture. A file that cannot
// be opened gives an empty string, which inspect_picture refuses, so the test fails at its first
// assertion on the picture.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Pictures, APathStaysRelativeAndInsideTheContentsFolder) {
    struct Case {
        const char* path;
        const char* problem; ///< nullptr: the path is fine
    };
    // Two dots are refused only as a whole step: c..d passes, while a/.. does not, although it
    // would lead no further than the folder itself. The order of the checks shows as well: the
    // path with a scheme also holds an empty step, but the scheme is what gets reported.
    const std::vector<Case> cases = {
        {"logo.png", nullptr},
        {"pictures/logo.png", nullptr},
        {"a/b/c..d/e.jpg", nullptr},
        {".hidden/x.png", nullptr},
        {"", "is empty"},
        {"/etc/passwd", "is absolute"},
        {"../x.png", "leads out of the content's folder ('..')"},
        {"a/../../x.png", "leads out of the content's folder ('..')"},
        {"a/..", "leads out of the content's folder ('..')"},
        {"a//b.png", "has an empty step"},
        {"a/", "has an empty step"},
        {"a\\b.png", "holds a backslash"},
        {"C:x.png", "names a scheme or a drive"},
        {"https://example.org/x.png", "names a scheme or a drive"},
        {"a\nb.png", "holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> problem = content::picture_path_problem(c.path);
        if (c.problem == nullptr) {
            EXPECT_FALSE(problem.has_value()) << *problem;
        } else {
            ASSERT_TRUE(problem.has_value());
            // Position 0 means that the message begins with the expected words; more text may
            // follow them.
            EXPECT_EQ(problem->find(c.problem), 0U) << *problem;
        }
    }
}

TEST(Pictures, PngAndJpegGiveTheirSizeAndOtherBytesAreRefused) {
    const content::DecodedInfo png = content::inspect_picture(bytes_of(examples / "welcome/pictures/welcome.png"));
    ASSERT_TRUE(png.info.has_value()) << png.error;
    EXPECT_EQ(png.info->format, content::PictureInfo::Format::Png);
    EXPECT_EQ(png.info->width, 640U);
    EXPECT_EQ(png.info->height, 360U);
    const content::DecodedInfo jpeg = content::inspect_picture(bytes_of(examples / "welcome/pictures/lessons.jpg"));
    ASSERT_TRUE(jpeg.info.has_value()) << jpeg.error;
    EXPECT_EQ(jpeg.info->format, content::PictureInfo::Format::Jpeg);
    EXPECT_EQ(jpeg.info->width, 480U);
    EXPECT_EQ(jpeg.info->height, 270U);
    // The eight-byte PNG signature and the first four bytes of a JPEG are refused, so a familiar
    // beginning is not enough. The last text is one byte over the size limit.
    for (const std::string& bad : {std::string(), std::string("GIF89a"), std::string("\x89PNG\r\n\x1A\n", 8),
                                  std::string("\xFF\xD8\xFF\xE0", 4), std::string(content::max_picture_bytes + 1, 'x')}) {
        // Cut to eight characters because the last text is longer than max_picture_bytes and would
        // flood the trace.
        SCOPED_TRACE(bad.substr(0, 8));
        EXPECT_FALSE(content::inspect_picture(bad).info.has_value());
    }
}

// Each file is read once however many objects show it; every object that shows a bad one
// gets its own error at its own place.
TEST(Pictures, EachFileIsLookedAtOnceAndEachUseIsPlaced) {
    class Counted final : public content::PictureFiles {
    public:
        // The prefix makes this text differ from the path in the document, so the expected message
        // below can show both.
        [[nodiscard]] std::string shown(std::string_view path) const override { return "given/" + std::string(path); }
        [[nodiscard]] content::PictureBytes read(std::string_view path) const override {
            ++reads;
            if (path == "good.png") return {bytes_of(examples / "welcome/pictures/welcome.png"), {}};
            return {std::nullopt, "cannot be read: HTTP 404"};
        }
        // Mutable because read is const in the interface and the object below is const too, yet
        // each call must be counted.
        mutable int reads = 0;
    };
    const std::string document = R"({"screens": {"main_menu": {"title": "T", "objects": [
        {"name": "exit", "components": [{"class": "Exit"}]},
        {"name": "a", "picture": "good.png", "alt": "A"}, {"name": "b", "picture": "gone.png", "alt": "B"},
        {"name": "g", "label": "G", "children": [{"name": "c", "picture": "good.png", "alt": "C"},
                                                 {"name": "d", "picture": "gone.png", "alt": "D"}]}]}}})";
    const Counted files;
    const content::LoadedContent loaded = content::load_content_text(document, files);
    EXPECT_FALSE(loaded.content.has_value());
    // Four objects show two different files. The missing one is asked for once as well, so a
    // failed read is remembered like a good one.
    EXPECT_EQ(files.reads, 2);
    ASSERT_EQ(loaded.diagnostics.size(), 2U);
    // Indexes count from the exit control at 0, so b is objects[2], and d is the second child of
    // objects[3]. The errors come in document order.
    EXPECT_EQ(loaded.diagnostics[0].place.str(), "screens.main_menu.objects[2].picture");
    EXPECT_EQ(loaded.diagnostics[1].place.str(), "screens.main_menu.objects[3].children[1].picture");
    EXPECT_EQ(loaded.diagnostics[0].message, "the picture 'gone.png' (given/gone.png) cannot be read: HTTP 404");
}

// A content whose every picture is missing: the first errors up to the limit, and no file
// looked at after the one that stopped the check.
TEST(Pictures, TheCheckStopsAtTheErrorAfterTheLimit) {
    class Missing final : public content::PictureFiles {
    public:
        [[nodiscard]] std::string shown(std::string_view path) const override { return std::string(path); }
        [[nodiscard]] content::PictureBytes read(std::string_view /*path*/) const override {
            ++reads;
            return {std::nullopt, "cannot be read: HTTP 404"};
        }
        mutable int reads = 0;
    };
    std::string objects;
    // Every object names a picture of its own, p0.png to p49.png. With a shared name the number of
    // reads would no longer follow the number of objects.
    for (int i = 0; i < 50; ++i)
        objects += R"(, {"name": "p)" + std::to_string(i) + R"(", "picture": "p)" + std::to_string(i) + R"(.png", "alt": "P"})";
    const std::string document = R"({"screens": {"main_menu": [{"name": "exit", "components": [{"class": "Exit"}]})" +
                                 objects + "]}}";
    struct Row {
        std::size_t max_errors;
        std::size_t errors;
        bool stopped;
        int reads;
    };
    // A limit of 0 means no limit. With 50 errors and a limit of 50 nothing is left over, so the
    // check is not stopped. With a limit of 7 the eighth file must still be read to learn that
    // there is one error too many; it is not reported, hence 7 errors and 8 reads.
    for (const Row& row : {Row{0, 50, false, 50}, Row{50, 50, false, 50}, Row{7, 7, true, 8}}) {
        SCOPED_TRACE(row.max_errors);
        // Made anew for each row, so the count of reads starts at zero.
        const Missing files;
        const content::LoadedContent loaded = content::load_content_text(document, files, row.max_errors);
        EXPECT_FALSE(loaded.content.has_value());
        EXPECT_EQ(loaded.diagnostics.size(), row.errors);
        EXPECT_EQ(loaded.stopped, row.stopped);
        EXPECT_EQ(files.reads, row.reads);
    }
}

TEST(Pictures, TheExampleLoadsWithTheSizeOfEachPicture) {
    const content::LoadedContent loaded = content::load_content_file((examples / "welcome/content.json").string());
    ASSERT_TRUE(loaded.content.has_value()) << (loaded.diagnostics.empty() ? "" : loaded.diagnostics.front().message);
    EXPECT_EQ(loaded.folder, examples / "welcome");
    ASSERT_EQ(loaded.pictures.size(), 2U);
    // The sizes are keyed by the path relative to the content's folder, not by the full path on
    // disk.
    EXPECT_EQ(loaded.pictures.at("pictures/lessons.jpg").width, 480U);
    EXPECT_EQ(loaded.pictures.at("pictures/welcome.png").height, 360U);
}

} // namespace
