// What the benchmarks drive: content made in code, the built-in content's largest screen,
// a headless session on bound content, and the walk through every screen and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"

namespace bench {

/// The frame time of every frame the benchmarks run, as the front ends default to.
inline constexpr float frame_time = 1.0F / 60.0F;

/// The screen that synthetic content opens on, and a small second screen.
inline constexpr std::string_view synthetic_screen = "ltr_01";
inline constexpr std::string_view other_screen = "ltr_00";

/// What each object of a synthetic screen carries.
enum class Carrying : unsigned char {
    HoldLoader,  ///< a hold loader with its onLongClick binding
    BackHandler, ///< a back handler
    Controls,    ///< `back`, then controls as the built-in content makes them, of the catalogue's loaders in turn
    HoldAndBack, ///< one root object whose children each carry a hold loader and a back handler
    HoldThenBack, ///< one root object: first the hold-loader children, then as many back-handler children
    SingleInstance ///< `ltr_02`'s loader, a single-instance one, on every object: all but the first destroy themselves
};

/// Bound content with `synthetic_screen` carrying `count` objects as asked, and
/// `other_screen` carrying only its `back`.
[[nodiscard]] content::Content synthetic_content(std::size_t count, Carrying carrying);

/// A content document of about `bytes` bytes, as write_content writes it: every screen of the
/// catalogue with the same number of controls, as the built-in content makes them.
[[nodiscard]] std::string large_document(std::size_t bytes);

/// Objects on a screen of the content, children included.
[[nodiscard]] std::size_t object_count(const std::vector<content::ObjectSpec>& objects) noexcept;

/// The screen of the built-in content with the most objects (the first of them in order).
[[nodiscard]] std::string_view largest_builtin_screen();

/// A runtime on bound content, started on `start`. The record is off, as in a long run.
class Session {
public:
    Session(const content::Content& content, std::string_view start);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() = default;

    [[nodiscard]] host::Runtime& runtime() noexcept { return runtime_; }
    [[nodiscard]] const content::Stage& stage() const noexcept { return stage_; }
    /// The top-level object of that name on the open screen, or a null id.
    [[nodiscard]] host::ObjectId control(std::string_view name) const;
    /// Presses every top-level object of the open screen and delivers the presses.
    void press_all();

private:
    content::Stage stage_;
    host::Runtime runtime_;
};

/// The built-in content's tree: for each screen (by catalogue order), the screens its
/// controls open, in the order the screen shows them.
class ScreenTree {
public:
    ScreenTree();
    [[nodiscard]] const std::vector<std::string_view>& children(std::string_view screen) const;

private:
    std::vector<std::vector<std::string_view>> children_;
    std::vector<std::string_view> main_menu_children_;
};

struct WalkResult {
    std::uint64_t frames = 0;
    std::size_t screens = 0;  ///< screens visited, the first included
    std::size_t changes = 0;  ///< screen changes, forward and back
    std::string error;        ///< empty when every step went where it should
};

/// From the screen that is open (main_menu of the built-in content), opens each child by
/// its control (tap, or a hold held until it opens), walks its subtree the same way, and
/// comes back with the back key: every screen of the built-in content and back home.
[[nodiscard]] WalkResult walk_all(Session& session, const ScreenTree& tree);

} // namespace bench
