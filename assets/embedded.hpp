// Files of assets/ built into the programs that show them.
#pragma once

#include <span>

namespace assets {

/// The app's icon as a PNG file of 128 by 128 pixels (from screens.svg), for the window's
/// title bar and task switcher; empty where the build could not render it.
[[nodiscard]] std::span<const unsigned char> window_icon_png() noexcept;

} // namespace assets
