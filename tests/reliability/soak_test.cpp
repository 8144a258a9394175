// The soak: a million frames and more than 100,000 screen changes, walking the whole built-in
// content again and again the way a user would, while the heap in use stays where it was.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/default_content.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/loaders.hpp"
#include "tests/reliability/heap_counter.hpp"
#include "tests/reliability/scale.hpp"

namespace screens_reliability {
namespace {

constexpr float frame_time = 1.0F / 60.0F;
// A hold fires in its 30th frame at 1/60 s; a loader that has not opened its screen long
// after that is broken.
constexpr int frames_to_open = 100;

/// The screens below each screen in the built-in content, in the order its controls show them.
std::map<std::string_view, std::vector<const navigation::ScreenEntry*>> children_in_content() {
    std::map<std::string_view, std::vector<const navigation::ScreenEntry*>> children;
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        const std::string_view parent = content::default_parent(entry.name);
        if (!parent.empty()) children[parent].push_back(&entry);
    }
    return children;
}

// Heap used by each screen of the built-in content, each opened on its own runtime: the
// largest of these is the slack the soak allows, since the run may end on a larger screen
// than the one it measured first on.
std::int64_t largest_screen_heap() {
    std::int64_t largest = 0;
    for (const navigation::ScreenEntry& entry : navigation::all_screens()) {
        content::Stage stage(content::default_content());
        host::Runtime runtime(&stage);
        runtime.keep_record(false);
        const std::int64_t before = heap_in_use();
        EXPECT_TRUE(runtime.start(entry.name));
        largest = std::max(largest, heap_in_use() - before);
    }
    return largest;
}

class Walk {
public:
    Walk() : stage_(content::default_content()), runtime_(&stage_) {
        // The record would grow with every event; the sink is the front ends' way to see them.
        runtime_.keep_record(false);
    }

    [[nodiscard]] bool start() { return runtime_.start("main_menu"); }
    [[nodiscard]] std::uint64_t frames() const noexcept { return runtime_.frame(); }
    [[nodiscard]] std::uint64_t changes() const noexcept { return changes_; }

    /// One step of a depth-first walk through every screen: into the next child not yet
    /// visited, else back to the parent; from main_menu, once all is seen, the walk begins again.
    [[nodiscard]] ::testing::AssertionResult step() {
        Level& here = path_.back();
        // Looked up, never inserted: the walk itself must not grow the heap it watches.
        const auto below = children_.find(here.screen);
        if (below != children_.end() && here.next < below->second.size()) {
            const navigation::ScreenEntry& child = *below->second[here.next++];
            if (auto opened = open(child); !opened) return opened;
            path_.push_back(Level{child.name, 0});
            return ::testing::AssertionSuccess();
        }
        if (path_.size() == 1) {
            here.next = 0;
            return ::testing::AssertionSuccess();
        }
        path_.pop_back();
        runtime_.release_key(navigation::back_key);
        runtime_.run_frame(frame_time);
        return arrived_at(path_.back().screen);
    }

private:
    struct Level {
        std::string_view screen;
        std::size_t next = 0;
    };

    ::testing::AssertionResult open(const navigation::ScreenEntry& child) {
        const std::optional<content::Control> control = stage_.find_control(runtime_, child.name);
        if (!control) {
            return ::testing::AssertionFailure() << "no control '" << child.name << "' on "
                                                 << runtime_.current_screen();
        }
        if (child.family == navigation::LoaderFamily::tap) {
            runtime_.activate(control->object);
            runtime_.run_frame(frame_time);
            return arrived_at(child.name);
        }
        runtime_.press(control->object);
        for (int i = 0; i < frames_to_open && runtime_.current_screen() != child.name; ++i) {
            runtime_.run_frame(frame_time);
        }
        // The control went with its screen; the release finds nothing and changes nothing.
        runtime_.release(control->object);
        return arrived_at(child.name);
    }

    ::testing::AssertionResult arrived_at(std::string_view screen) {
        if (runtime_.current_screen() != screen) {
            return ::testing::AssertionFailure() << "after " << changes_ << " screen changes, frame "
                                                 << runtime_.frame() << ": on '" << runtime_.current_screen()
                                                 << "' instead of '" << screen << "'";
        }
        ++changes_;
        return ::testing::AssertionSuccess();
    }

    std::map<std::string_view, std::vector<const navigation::ScreenEntry*>> children_ = children_in_content();
    content::Stage stage_;
    host::Runtime runtime_;
    std::vector<Level> path_{Level{"main_menu", 0}};
    std::uint64_t changes_ = 0;
};

TEST(Soak, HeapStaysFlatOverAMillionFramesOfWalkingEveryScreen) {
    // SOAK_FRAMES=100000000 soaks longer by hand.
    const char* asked = std::getenv("SOAK_FRAMES");
    const std::uint64_t target_frames =
        asked != nullptr ? std::strtoull(asked, nullptr, 10) : static_cast<std::uint64_t>(scaled(1'000'000));
    const std::uint64_t target_changes = static_cast<std::uint64_t>(scaled(100'000));
    const std::int64_t slack = largest_screen_heap();

    Walk walk;
    ASSERT_TRUE(walk.start());
    while (walk.frames() < 1000) ASSERT_TRUE(walk.step());
    const std::int64_t early = heap_in_use();
    while (walk.frames() < target_frames || walk.changes() < target_changes) ASSERT_TRUE(walk.step());
    const std::int64_t late = heap_in_use();

    EXPECT_GE(walk.changes(), target_changes);
    EXPECT_LE(late - early, slack) << "the heap grew from " << early << " to " << late << " bytes over "
                                   << walk.frames() << " frames and " << walk.changes()
                                   << " screen changes; the largest screen takes " << slack << " bytes";
    EXPECT_LE(early - late, slack) << "the heap shrank from " << early << " to " << late << " bytes";
}

} // namespace
} // namespace screens_reliability
