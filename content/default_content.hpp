// The built-in content, made from the catalogue: the app runs with no content file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"

namespace content {

/// The parent of a screen in the built-in content: the longest proper prefix (by whole
/// groups) that is a screen; else ltr_00 for the other ltr screens, main_menu for the rest.
/// Empty for main_menu.
[[nodiscard]] std::string_view default_parent(std::string_view screen) noexcept;

/// The screen that a content shows in place of `open` after it was loaded again (a live
/// preview): `open` when it has it, else the nearest screen above it by default_parent that
/// it has, else its start screen.
[[nodiscard]] std::string nearest_screen(const Content& content, std::string_view open);

/// The screen that the built-in content starts on.
inline constexpr std::string_view default_start = "main_menu";

/// Whether the built-in content has a screen of that name: it has every screen of the catalogue.
[[nodiscard]] bool is_default_screen(std::string_view name) noexcept;

/// One screen of the built-in content, the same objects as in default_content(), made and
/// bound the first time it is asked for: a run that opens a few screens makes only those.
/// nullptr for a name that is no screen. The objects stay where they are for the process.
[[nodiscard]] const ScreenSpec* default_screen(std::string_view name);

/// Every screen, each reached from main_menu by one path: a control per child screen
/// (tap: Load_ on activate; hold: Load_ on onLongClick), `back` with Back_to_<parent> on
/// every screen but main_menu, which has `exit` with Exit; the link controls on
/// developer and credits. Bound and ready for a Stage.
[[nodiscard]] const Content& default_content();

} // namespace content
