// The host's build of a screen, modelled: creation-time operations in content order, a second
// single-instance component destroying its object, a registered one with dontDestroy detaching
// and keeping its object; and the states that navigation reaches over those builds.
#include "content/screen_states.hpp"

#include <algorithm>
#include <functional>

#include "content/binder.hpp"
#include "host/contract.hpp"

namespace content {
namespace {

/// One gesture of one control: its calls in the order the host makes them.
class GestureReader {
public:
    GestureReader(TreeMoves& moves, Gesture gesture, const ObjectSpec& control)
        : moves_(moves), gesture_(gesture), control_(control) {}

    void call(const Binding& binding, Place path) {
        std::optional<Move> move = call_effect(binding);
        if (!move) return;
        move->gesture = gesture_;
        move->control = control_.name;
        move->object = &control_;
        move->path = std::move(path);
        if (move->reach == Reach::Screen) {
            if (first_request_) {
                moves_.overridden.push_back({std::move(*move), *first_request_});
                return;
            }
            first_request_ = move->path;
        }
        moves_.moves.push_back(std::move(*move));
    }

private:
    TreeMoves& moves_;
    Gesture gesture_;
    const ObjectSpec& control_;
    std::optional<Place> first_request_;
};

/// The objects of a screen while it is built: the host's tree, by index.
class Build {
public:
    explicit Build(const std::vector<ObjectSpec>& screen, const Place& path) {
        for (std::size_t i = 0; i < screen.size(); ++i) add(screen[i], path.at(i), std::nullopt);
    }

    /// Runs the creation-time operations in the order the components were added.
    void create(const std::vector<std::string_view>& before, BuiltScreen& built) {
        struct Slot {
            Place path;
            std::optional<std::size_t> node; ///< none: on an object kept by an earlier screen
        };
        std::map<std::string_view, Slot> registered;
        for (const std::string_view class_name : before) registered[class_name] = Slot{Place(), std::nullopt};
        for (const auto& [node, component] : creates_) {
            if (!nodes_[node].alive) continue;
            const ComponentSpec& spec = nodes_[node].spec->components[component];
            if (!single_instance(spec.class_name)) continue;
            const Place at = nodes_[node].path.key("components").at(component);
            const auto slot = registered.find(spec.class_name);
            if (slot != registered.end() && (!slot->second.node || nodes_[*slot->second.node].alive)) {
                const bool kept = !slot->second.node || kept_root_of(*slot->second.node).has_value();
                std::optional<Registered> by_this_build;
                if (slot->second.node) {
                    by_this_build = Registered{spec.class_name, slot->second.path, nodes_[*slot->second.node].spec};
                }
                built.destroyed.push_back(
                    Destroyed{nodes_[node].path, nodes_[node].spec, at, spec.class_name, std::move(by_this_build), kept, false});
                destroy(node);
                built.destroyed.back().takes_registered = slot->second.node && !nodes_[*slot->second.node].alive;
                continue;
            }
            registered[spec.class_name] = Slot{at, node};
            if (spec.dont_destroy) keep(node);
        }
        read(screen_roots_, Hangs::ScreenRoot, built.own);
        for (const TreeMoves::Control& control : built.own.controls) built.own_controls.emplace(control.name, &control);
        for (std::size_t root : kept_roots_) {
            if (nodes_[root].hangs != Hangs::KeptRoot) continue; // destroyed after it was kept
            KeptObject& kept = built.kept.emplace_back();
            kept.name = nodes_[root].spec->name;
            kept.path = nodes_[root].path;
            read_node(root, kept.moves);
            for (const auto& [class_name, slot] : registered) {
                if (slot.node && nodes_[*slot.node].alive && kept_root_of(*slot.node) == root) {
                    kept.registered.push_back(Registered{class_name, slot.path, nodes_[*slot.node].spec});
                }
            }
        }
    }

private:
    /// Where a node hangs. The lists of roots and children are not searched to unlink one: a
    /// node stays in them and is skipped there once it hangs elsewhere, so that destroying
    /// or keeping an object costs the same however many siblings it has.
    enum class Hangs : unsigned char { Under, ScreenRoot, KeptRoot, Nowhere };

    struct Node {
        const ObjectSpec* spec;
        Place path;
        std::optional<std::size_t> parent;
        std::vector<std::size_t> children; ///< those whose parent is still this node, in order
        Hangs hangs = Hangs::Under;
        bool alive = true;
    };

    void add(const ObjectSpec& spec, Place path, std::optional<std::size_t> parent) {
        const std::size_t node = nodes_.size();
        nodes_.push_back(Node{&spec, std::move(path), parent, {}, parent ? Hangs::Under : Hangs::ScreenRoot, true});
        if (parent) {
            nodes_[*parent].children.push_back(node);
        } else {
            screen_roots_.push_back(node);
        }
        for (std::size_t c = 0; c < spec.components.size(); ++c) creates_.emplace_back(node, c);
        for (std::size_t i = 0; i < spec.children->size(); ++i) {
            add((*spec.children)[i], nodes_[node].path.key("children").at(i), node);
        }
    }

    void unlink(std::size_t node) {
        nodes_[node].parent.reset();
        nodes_[node].hangs = Hangs::Nowhere;
    }

    /// The entries of `list` (the roots of one kind, or a node's children) that still hang there.
    template <class Visit>
    void each_linked(const std::vector<std::size_t>& list, Hangs kind, std::optional<std::size_t> parent,
                     Visit&& visit) const {
        for (const std::size_t node : list) {
            if (nodes_[node].hangs == kind && nodes_[node].parent == parent) visit(node);
        }
    }

    void destroy(std::size_t node) {
        unlink(node);
        std::function<void(std::size_t)> bury = [&](std::size_t n) {
            nodes_[n].alive = false;
            each_linked(nodes_[n].children, Hangs::Under, n, bury);
        };
        bury(node);
    }

    /// Detached from its parent and kept, as the registered instance with dontDestroy does.
    void keep(std::size_t node) {
        if (nodes_[node].hangs == Hangs::KeptRoot) return;
        unlink(node);
        nodes_[node].hangs = Hangs::KeptRoot;
        kept_roots_.push_back(node);
    }

    [[nodiscard]] std::optional<std::size_t> kept_root_of(std::size_t node) const {
        while (nodes_[node].parent) node = *nodes_[node].parent;
        if (nodes_[node].hangs != Hangs::KeptRoot) return std::nullopt;
        return node;
    }

    /// What the trees under the roots of a kind do, depth first in content order, as the host
    /// steps them.
    void read(const std::vector<std::size_t>& roots, Hangs kind, TreeMoves& out) const {
        each_linked(roots, kind, std::nullopt, [&](std::size_t root) { read_node(root, out); });
    }

    void read_node(std::size_t node, TreeMoves& out) const {
        const ObjectSpec& object = *nodes_[node].spec;
        const Place& path = nodes_[node].path;
        if (is_control(object)) out.controls.push_back({object.name, path});
        GestureReader hold(out, Gesture::Hold, object);
        for (std::size_t i = 0; i < object.components.size(); ++i) {
            const ComponentSpec& component = object.components[i];
            const Place at = path.key("components").at(i);
            const host::ClassInfo* cls = class_registry().find(component.class_name);
            if (cls != nullptr && cls->role == host::Role::Back) {
                out.back_handlers.push_back(Move{Gesture::Back, Reach::Screen, {}, cls->target, at});
            } else if (cls != nullptr && cls->role == host::Role::Quit) {
                out.back_handlers.push_back(Move{Gesture::Back, Reach::Quit, {}, {}, at});
            }
            for (std::size_t k = 0; k < component.on_long_click.size(); ++k) {
                hold.call(component.on_long_click[k], at.key("onLongClick").at(k));
            }
        }
        GestureReader tap(out, Gesture::Tap, object);
        for (std::size_t k = 0; k < object.activate.size(); ++k) tap.call(object.activate[k], path.key("activate").at(k));
        each_linked(nodes_[node].children, Hangs::Under, node, [&](std::size_t child) { read_node(child, out); });
    }

    std::vector<Node> nodes_;
    std::vector<std::size_t> screen_roots_;
    std::vector<std::size_t> kept_roots_;
    std::vector<std::pair<std::size_t, std::size_t>> creates_; ///< (object, component), in the order added
};

} // namespace

bool single_instance(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_registry().find(class_name);
    return cls != nullptr && cls->single_instance;
}

ScreenStates::ScreenStates(const Content& content) : content_(content) {
    kept_sets_.emplace_back();
    kept_ids_.emplace(std::vector<const KeptObject*>{}, empty_kept);
    if (!content_.screens.contains(content_.start)) return;
    // Breadth first from the start screen, over every tap, hold and back key.
    std::vector<std::size_t> next{state(content_.start)};
    std::vector<bool> seen(next.front() + 1, false);
    seen[next.front()] = true;
    std::size_t followed = 0;
    for (std::size_t i = 0; i < next.size() && complete_; ++i) {
        const std::size_t id = next[i];
        reached_.push_back(id);
        reached_by_screen_[at(id).screen].push_back(id);
        auto visit = [&](const Move& move) {
            if (++followed > move_limit) complete_ = false;
            if (!complete_) return;
            const std::optional<std::size_t> to = after(id, move);
            if (!to) return;
            if (*to >= seen.size()) seen.resize(*to + 1, false);
            if (seen[*to]) return;
            seen[*to] = true;
            next.push_back(*to);
        };
        std::vector<const Move*> moves;
        for_each_move(id, [&](const Move& move, const KeptObject*) { moves.push_back(&move); });
        for (const Move* move : moves) visit(*move);
        if (const Move* back = at(id).back) visit(*back);
    }
}

const Registered* ScreenStates::registered(std::size_t kept, std::string_view class_name) const {
    for (const KeptObject* object : kept_sets_[kept]) {
        for (const Registered& r : object->registered) {
            if (r.class_name == class_name) return &r;
        }
    }
    return nullptr;
}

std::vector<std::size_t> ScreenStates::contexts(std::string_view screen) {
    if (const auto found = reached_by_screen_.find(screen); found != reached_by_screen_.end()) return found->second;
    return {state(screen)};
}

std::optional<std::size_t> ScreenStates::after(std::size_t id, const Move& move) {
    if (move.reach != Reach::Screen || !content_.screens.contains(move.target)) return std::nullopt;
    return state(move.target, at(id).kept_after);
}

const BuiltScreen& ScreenStates::build(std::string_view screen, const std::vector<std::string_view>& registered) {
    auto key = std::make_pair(screen, registered);
    if (const auto found = builds_.find(key); found != builds_.end()) return *found->second;
    auto built = std::make_unique<BuiltScreen>();
    const auto objects = content_.screens.find(screen);
    Build(objects->second.objects, objects_place(Place().key("screens").key(objects->first), objects->second)).create(registered, *built);
    for (KeptObject& kept : built->kept) kept.screen = objects->first;
    return *builds_.emplace(std::move(key), std::move(built)).first->second;
}

std::size_t ScreenStates::kept_id(std::vector<const KeptObject*> kept) {
    if (const auto found = kept_ids_.find(kept); found != kept_ids_.end()) return found->second;
    kept_sets_.push_back(kept);
    return kept_ids_.emplace(std::move(kept), kept_sets_.size() - 1).first->second;
}

std::size_t ScreenStates::state(std::string_view screen, std::size_t kept) {
    const auto name = content_.screens.find(screen);
    host::detail::expect(name != content_.screens.end(), "ScreenStates::state: the content has no such screen");
    const auto key = std::make_pair(std::string_view(name->first), kept);
    if (const auto found = state_ids_.find(key); found != state_ids_.end()) return found->second;
    // A build reads only which classes have a registered instance: the same for every set of
    // kept objects that registers the same classes.
    std::vector<std::string_view> registered;
    for (const KeptObject* object : kept_sets_[kept]) {
        for (const Registered& r : object->registered) registered.push_back(r.class_name);
    }
    std::sort(registered.begin(), registered.end());
    auto s = std::make_unique<ScreenState>();
    s->screen = name->first;
    s->built = &build(name->first, registered);
    s->kept_before = kept;
    std::vector<const KeptObject*> after = kept_sets_[kept];
    for (const KeptObject& object : s->built->kept) after.push_back(&object);
    s->kept_after = kept_id(std::move(after));
    // Every handler steps in the frame of the key release, kept objects first; a quit in that
    // frame wins, else the first screen request is carried out.
    std::vector<const Move*> handlers;
    s->for_each_tree(kept_sets_[s->kept_after], [&](const TreeMoves& tree, const KeptObject*) {
        for (const Move& handler : tree.back_handlers) handlers.push_back(&handler);
    });
    const auto quit = std::find_if(handlers.begin(), handlers.end(), [](const Move* m) { return m->reach == Reach::Quit; });
    if (quit != handlers.end()) {
        s->back = *quit;
    } else if (!handlers.empty()) {
        s->back = handlers.front();
    }
    for (const Move* handler : handlers) {
        if (handler->reach == Reach::Screen && handler != s->back) s->back_lost.push_back(handler);
    }
    states_.push_back(std::move(s));
    state_ids_.emplace(key, states_.size() - 1);
    return states_.size() - 1;
}

} // namespace content
