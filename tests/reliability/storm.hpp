// Random event storms: the actions a storm is made of, running them on a runtime over some
// content, and the rules that must hold after every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"

namespace screens_reliability {

/// The frame times a storm draws from: still, tiny, the usual rates, slow, and far too large.
inline constexpr float storm_frame_times[] = {0.0F,           1.0e-7F,  1.0F / 120.0F, 1.0F / 60.0F,
                                              0.5F,           1000.0F,  3.0e38F,       1.0e-45F};

enum class ActionKind : std::uint8_t {
    Frames,       ///< `count` frames at frame time `frame_time`
    Press,        ///< press on a control of the open screen
    Release,      ///< release on a control of the open screen
    Tap,          ///< press, release and activation of a control of the open screen
    Reset,        ///< the host's reset notification on a control of the open screen
    Back,         ///< the back key is released
    StalePress,   ///< press on a control seen earlier, which may be gone
    StaleRelease, ///< release on a control seen earlier, which may be gone
};

struct Action {
    ActionKind kind = ActionKind::Frames;
    std::uint32_t control = 0;   ///< which control, modulo the controls there are
    std::uint8_t frame_time = 0; ///< index into storm_frame_times
    std::uint8_t count = 1;      ///< frames, for Frames
    std::uint8_t pointer = 0;    ///< the pointer that presses or releases
};

void showValue(const Action& action, std::ostream& out);

/// The first rule that a frame broke, with the actions run so far and the frame.
struct Broken {
    std::size_t actions = 0;
    std::uint64_t frame = 0;
    std::string rule;
};

/// Runs the actions on a fresh runtime over `content` (bound), opened at `start`, checking every
/// rule after every frame. Stops at the first broken rule, or when the app quits.
[[nodiscard]] std::optional<Broken> run_storm(const content::Content& content, std::string_view start,
                                              const std::vector<Action>& actions);

} // namespace screens_reliability
