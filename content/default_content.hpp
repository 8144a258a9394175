// The built-in content, made from the catalogue: the app runs with no content file.
#pragma once

#include <string_view>

#include "content/model.hpp"

namespace content {

/// The parent of a screen in the built-in content: the longest proper prefix (by whole
/// groups) that is a screen; else ltr_00 for the other ltr screens, main_menu for the rest.
/// Empty for main_menu.
[[nodiscard]] std::string_view default_parent(std::string_view screen) noexcept;

/// Every screen, each reached from main_menu by one path: a control per child screen
/// (tap: Load_ on activate; hold: Load_ on onLongClick), `back` with Back_to_<parent> on
/// every screen but main_menu, which has `exit` with Exit; the link controls on
/// developer and credits. Bound and ready for a Stage.
[[nodiscard]] const Content& default_content();

} // namespace content
