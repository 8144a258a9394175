// screens-app --watch: the content file loaded again on each save, and the errors of a save
// that does not check drawn over the last good content until the next good one.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/window/watch.hpp"
#include "content/loader.hpp"

namespace app::window {

class LivePreview {
public:
    /// How many errors the overlay lists before "N more".
    static constexpr std::size_t errors_shown = 5;
    /// How long one error's line may be in the overlay.
    static constexpr std::size_t longest_error = 400;

    /// Watches `content_file`; each settled save pushes an SDL event of type `event()`.
    explicit LivePreview(std::string content_file);

    [[nodiscard]] Uint32 event() const noexcept { return event_; }
    /// Empty when the watch runs; else why it cannot.
    [[nodiscard]] const std::string& problem() const noexcept { return watch_.problem(); }

    /// Watches the content file and the pictures of `loaded` from now on.
    void follow(const content::LoadedContent& loaded, std::ostream& err);

    /// The content file as it is now: the content when it checks (the errors are cleared), or
    /// nullopt with its errors kept for the overlay and written to `err`.
    [[nodiscard]] std::optional<content::LoadedContent> reload(std::ostream& err);

    /// The errors of the last save, each with its place; empty after a good one.
    [[nodiscard]] const std::vector<std::string>& errors() const noexcept { return errors_; }
    /// A number that changes with each save that was read, good or bad.
    [[nodiscard]] std::uint64_t saves() const noexcept { return saves_; }

    /// Draws the errors at the bottom of the window, over the screen, into the current Dear
    /// ImGui frame; nothing when there are none. Returns where it drew them (x, y, w, h).
    std::array<float, 4> draw_errors(float scale) const;

private:
    std::string file_;
    Uint32 event_;
    std::vector<std::string> errors_;
    std::uint64_t saves_ = 0;
    ContentWatch watch_;
};

} // namespace app::window
