// The column of a screen's buttons, laid out without a display: rows of different heights
// (labels wrap), which of them a scrolled view shows, and where each screen was scrolled to.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::window {

/// Dots per inch at which the window is drawn at scale 1: a desktop monitor's. A phone's
/// density-independent pixel is counted from 160 dpi instead.
inline constexpr float desktop_dpi = 96.0F;
inline constexpr float phone_dpi = 160.0F;
/// The scales that the window can be drawn at (its font's glyphs are made for one size).
inline constexpr float smallest_scale = 0.5F;
inline constexpr float largest_scale = 4.0F;

/// The scale for a display of that many dots per inch, where `reference_dpi` is scale 1:
/// in quarter steps, never below 1 (a display that reports too few dots would make text too
/// small to read), 1 when the display does not say.
[[nodiscard]] float ui_scale(float dots_per_inch, float reference_dpi) noexcept;

/// Rows from the top down, `gap` apart. Finding the rows in view is a binary search, so a
/// screen of hundreds of thousands of controls lays out and draws only the few it shows.
class Column {
public:
    /// The rows and their heights, in pixels.
    void lay_out(std::span<const float> heights, float gap);

    [[nodiscard]] std::size_t size() const noexcept { return heights_.size(); }
    [[nodiscard]] float top(std::size_t row) const noexcept { return tops_[row]; }
    [[nodiscard]] float height(std::size_t row) const noexcept { return heights_[row]; }
    /// From the top of the first row to the bottom of the last.
    [[nodiscard]] float extent() const noexcept;

    /// The rows [first, last) that a view `view_height` high, scrolled down by `scroll`,
    /// shows at least in part.
    struct Rows {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    [[nodiscard]] Rows in_view(float scroll, float view_height) const noexcept;
    /// The scroll nearest to `scroll` at which the row is seen whole (its top, when it is
    /// taller than the view).
    [[nodiscard]] float scroll_to_show(std::size_t row, float scroll, float view_height) const noexcept;
    /// The scroll kept within what the column allows for a view of that height.
    [[nodiscard]] float clamp_scroll(float scroll, float view_height) const noexcept;

private:
    std::vector<float> tops_;
    std::vector<float> heights_;
};

/// Where the user was on each screen: its scroll and the keyboard focus. Kept while the app
/// runs, so that going back shows a screen as it was left; nothing is stored between runs.
struct Place {
    float scroll = 0.0F;
    std::optional<std::size_t> focus;
};

class Places {
public:
    void leave(std::string_view screen, Place place);
    /// Where the screen was left, or its top for a screen not seen before.
    [[nodiscard]] Place of(std::string_view screen) const;

private:
    std::map<std::string, Place, std::less<>> places_;
};

} // namespace app::window
