// What the host makes of content: each screen as it is built after the objects kept before
// it, and the states (an open screen and the kept objects) that navigation leads to.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/graph.hpp"
#include "content/model.hpp"
#include "content/place.hpp"

namespace content {

/// What the objects of one tree do, in the order the host steps them.
struct TreeMoves {
    std::vector<Move> moves; ///< taps and holds
    std::vector<ScreenMoves::Overridden> overridden; ///< later screen requests of one gesture
    std::vector<Move> back_handlers; ///< Back_to_ handlers and Exit (a quit), in step order
    struct Control {
        std::string_view name;
        Place path;
    };
    std::vector<Control> controls; ///< in the order that a control is looked up by name
};

/// A single-instance component that is registered once its screen is built.
struct Registered {
    std::string_view class_name;
    Place path;                       ///< the component
    const ObjectSpec* object = nullptr; ///< the object that carries it
};

/// A top-level object that its screen's build keeps across screen changes, with what stays
/// under it. It steps before the screen's own objects, on that screen and every one after.
struct KeptObject {
    std::string_view screen; ///< the screen that keeps it
    std::string_view name;
    Place path;
    TreeMoves moves;
    std::vector<Registered> registered; ///< the registered instances it carries
};

/// An object that a second instance of a single-instance class destroys, with everything
/// under it, as soon as its screen is built.
struct Destroyed {
    Place object;
    const ObjectSpec* spec = nullptr;
    Place by;                             ///< the component whose creation destroys it
    std::string_view class_name;          ///< its class
    std::optional<Registered> registered; ///< the registered instance, when the same build made it
    bool kept = false;                    ///< whether that instance is on a kept object
    bool takes_registered = false;        ///< whether that instance is on this object, and goes too
};

/// One screen as the host leaves it once it is built over the classes whose instance is
/// registered on an object kept before it.
struct BuiltScreen {
    TreeMoves own;                  ///< the screen's objects that stay, and are not kept
    std::vector<KeptObject> kept;   ///< the objects that this build keeps, in the order kept
    std::vector<Destroyed> destroyed;
    std::unordered_map<std::string_view, const TreeMoves::Control*> own_controls; ///< `own`'s, by name
};

/// An open screen: its build, and the objects kept by then, its own kept ones last.
struct ScreenState {
    std::string_view screen;
    const BuiltScreen* built = nullptr;
    std::size_t kept_before = 0; ///< the kept objects it was reached with (an id of ScreenStates)
    std::size_t kept_after = 0;  ///< those and the ones its build keeps
    const Move* back = nullptr;  ///< what the back key does; none when nothing handles it
    std::vector<const Move*> back_lost; ///< the back handlers that lose to `back`

    /// Every kept object present, in step order, then the screen's own objects: calls
    /// `visit(moves, kept)` with kept null for the screen's own.
    template <class Visit>
    void for_each_tree(const std::vector<const KeptObject*>& kept_objects, Visit&& visit) const {
        for (const KeptObject* object : kept_objects) visit(object->moves, object);
        visit(built->own, static_cast<const KeptObject*>(nullptr));
    }
};

/// The states that navigation leads to from the start screen, made as they are asked for.
class ScreenStates {
public:
    /// The walk from the start screen follows at most this many moves in all; content that
    /// keeps objects in more combinations than that allows is followed that far, and
    /// `complete()` says so.
    static constexpr std::size_t move_limit = std::size_t{1} << 20;

    explicit ScreenStates(const Content& content);

    /// The state of a screen of the content when reached with the kept objects `kept`; made
    /// when first asked for. A state's reference stays valid as long as this.
    [[nodiscard]] std::size_t state(std::string_view screen, std::size_t kept = empty_kept);
    [[nodiscard]] const ScreenState& at(std::size_t state) const { return *states_[state]; }
    /// The kept objects of an id, in step order.
    [[nodiscard]] const std::vector<const KeptObject*>& kept(std::size_t id) const { return kept_sets_[id]; }
    /// Where a move from a state leads: none for a link, a quit, or a screen that the content lacks.
    [[nodiscard]] std::optional<std::size_t> after(std::size_t state, const Move& move);
    /// Calls `visit(move, kept)` for each tap and hold of a state, kept objects' first.
    template <class Visit>
    void for_each_move(std::size_t id, Visit&& visit) const {
        const ScreenState& s = at(id);
        s.for_each_tree(kept(s.kept_after), [&](const TreeMoves& tree, const KeptObject* object) {
            for (const Move& move : tree.moves) visit(move, object);
        });
    }

    /// The states reached from the start screen, in the order found (breadth first).
    [[nodiscard]] const std::vector<std::size_t>& reached() const noexcept { return reached_; }
    /// The states in which a screen is seen: the reached ones, or the screen alone when none is.
    [[nodiscard]] std::vector<std::size_t> contexts(std::string_view screen);
    /// False when the walk from the start screen stopped at move_limit.
    [[nodiscard]] bool complete() const noexcept { return complete_; }

    /// The registered instance of a class on the kept objects of an id, if one is there.
    [[nodiscard]] const Registered* registered(std::size_t kept, std::string_view class_name) const;

    static constexpr std::size_t empty_kept = 0;

private:
    const BuiltScreen& build(std::string_view screen, const std::vector<std::string_view>& registered);
    std::size_t kept_id(std::vector<const KeptObject*> kept);

    const Content& content_;
    std::map<std::pair<std::string_view, std::vector<std::string_view>>, std::unique_ptr<BuiltScreen>> builds_;
    std::deque<std::vector<const KeptObject*>> kept_sets_; ///< a deque: `kept` hands out references
    std::map<std::vector<const KeptObject*>, std::size_t> kept_ids_;
    std::vector<std::unique_ptr<ScreenState>> states_;
    std::map<std::pair<std::string_view, std::size_t>, std::size_t> state_ids_;
    std::vector<std::size_t> reached_;
    std::map<std::string_view, std::vector<std::size_t>> reached_by_screen_;
    bool complete_ = true;
};

/// Whether components of the class are single-instance: a further one destroys its object.
[[nodiscard]] bool single_instance(std::string_view class_name) noexcept;

} // namespace content
