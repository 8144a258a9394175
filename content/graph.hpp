// The navigation graph of content: what each control's tap and hold and each screen's back
// key do, read the way the host carries them out, and the graph as Graphviz DOT.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "content/place.hpp"

namespace content {

enum class Gesture : unsigned char { Tap, Hold, Back };

/// What a move leads to.
enum class Reach : unsigned char { Screen, Link, Quit };

/// One move from a screen: a control's tap or hold that opens a screen or hands over a link,
/// or the back key.
struct Move {
    Gesture gesture = Gesture::Tap;
    Reach reach = Reach::Screen;
    std::string_view control; ///< the object's name; empty for the back key
    std::string_view target;  ///< the screen, or the link loader's name; empty for a quit
    Place path;               ///< the binding, or the back handler's component, that makes it
    const ObjectSpec* object = nullptr; ///< the control of a tap or hold
};

/// The moves of one screen. The host carries out the first screen request of a frame and a
/// quit beats a screen change, so a request that comes later in the same gesture is listed
/// apart, in `overridden`, with the move that wins over it.
struct ScreenMoves {
    std::string_view screen;
    std::vector<Move> moves;    ///< taps and holds, in content order
    std::optional<Move> back;   ///< what the back key does; none when no handler is there
    struct Overridden {
        Move move;
        Place by; ///< the place of the move that is carried out instead
    };
    std::vector<Overridden> overridden;
};

/// Every screen's moves, in the content's order, each screen as it is built with no object
/// kept before it (see ScreenStates for what kept objects change). The content need not be
/// bound: classes and operations are read by name. The result refers to the content's names.
[[nodiscard]] std::vector<ScreenMoves> navigation_moves(const Content& content);

/// The screen that a loader class opens with its Load_ operation, or empty.
[[nodiscard]] std::string_view screen_opened_by(std::string_view class_name) noexcept;
/// The screen to which a back handler class returns, or empty.
[[nodiscard]] std::string_view back_target_of(std::string_view class_name) noexcept;
/// What calling a binding does, when it is a loader's Load_: a tap's move, without its
/// control and path.
[[nodiscard]] std::optional<Move> call_effect(const Binding& binding);
/// The operation that a loader class (of a screen or a link) is called by, or empty.
[[nodiscard]] std::string_view load_operation_of(std::string_view class_name) noexcept;

/// The graph as Graphviz DOT: a node per screen (the start screen drawn double), an edge per
/// control that opens one (taps plain, holds bold), back keys dashed, links and the quit as
/// nodes of their own, and screens that the content lacks drawn red.
[[nodiscard]] std::string write_dot(const Content& content);

/// The part of the graph under one screen, as DOT: the screens that taps and holds reach from
/// `from` in at most `depth` moves (without a depth, all that they reach), with every move of
/// those screens. A back key that leaves the part ends at a grey node of its screen; a screen
/// at the depth limit says how many of its moves lead further. nullopt when the content has no
/// screen `from`.
[[nodiscard]] std::optional<std::string> write_dot(const Content& content, std::string_view from,
                                                   std::optional<std::size_t> depth = std::nullopt);

} // namespace content
