// Laying out the column of buttons, and the places left on each screen.
#include "app/window/layout.hpp"

#include <algorithm>
#include <cmath>

namespace app::window {

// Turns a display's density into a drawing scale, and works out where rows lie, which are in view
// and how far a column may scroll. Column::lay_out has to run first: it fills the heights and
// running tops that the other Column methods read. Places keeps the latest scroll and focus under
// each screen's name. In ui_scale the negated comparisons also catch NaN; 110 dpi against 96 is
// 4.58 quarters, rounded to 5, so 1.25.
float ui_scale(float dots_per_inch, float reference_dpi) noexcept {
    if (!(dots_per_inch > 0.0F) || !(dots_per_inch < 100000.0F) || !(reference_dpi > 0.0F)) return 1.0F;
    const float quarters = std::round(dots_per_inch / reference_dpi * 4.0F) / 4.0F;
    return std::clamp(quarters, 1.0F, largest_scale);
}

void Column::lay_out(std::span<const float> heights, float gap) {
    heights_.assign(heights.begin(), heights.end());
    tops_.resize(heights_.size());
    float y = 0.0F;
    for (std::size_t i = 0; i < heights_.size(); ++i) {
        tops_[i] = y;
        y += heights_[i] + gap;
    }
}

float Column::extent() const noexcept { return heights_.empty() ? 0.0F : tops_.back() + heights_.back(); }

Column::Rows Column::in_view(float scroll, float view_height) const noexcept {
    // The first row whose bottom is below the view's top, then the first whose top is at or
    // below the view's bottom. Tops and bottoms both ascend.
    std::size_t first = 0;
    std::size_t count = size();
    while (count > 0) {
        const std::size_t half = count / 2;
        if (tops_[first + half] + heights_[first + half] <= scroll) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // With three rows of 10 and a gap of 2 the tops are 0, 12 and 24; scroll 10 and height 14 give
    // [1, 2), as rows that merely touch an edge are left out.
    const auto end = std::lower_bound(tops_.begin() + static_cast<std::ptrdiff_t>(first), tops_.end(),
                                      scroll + view_height);
    return Rows{first, static_cast<std::size_t>(end - tops_.begin())};
}

float Column::scroll_to_show(std::size_t row, float scroll, float view_height) const noexcept {
    const float top = tops_[row];
    const float bottom = top + heights_[row];
    // A row taller than the view is aligned by its top even when scrolling down to it.
    if (bottom - top >= view_height || top < scroll) return clamp_scroll(top, view_height);
    if (bottom > scroll + view_height) return clamp_scroll(bottom - view_height, view_height);
    return scroll;
}

float Column::clamp_scroll(float scroll, float view_height) const noexcept {
    // The inner max keeps the upper bound at 0 for a column shorter than the view; std::clamp
    // needs its bounds in order.
    return std::clamp(scroll, 0.0F, std::max(0.0F, extent() - view_height));
}

void Places::leave(std::string_view screen, Place place) {
    const auto it = places_.find(screen);
    if (it != places_.end()) {
        it->second = place;
    } else {
        places_.emplace(std::string(screen), place);
    }
}

Place Places::of(std::string_view screen) const {
    const auto it = places_.find(screen);
    return it == places_.end() ? Place{} : it->second;
}

} // namespace app::window
