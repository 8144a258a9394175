// The window's icon where the build has no rsvg-convert to render it: none.
#include "assets/embedded.hpp"

namespace assets {

std::span<const unsigned char> window_icon_png() noexcept { return {}; }

} // namespace assets
