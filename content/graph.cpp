// The navigation graph: moves read from content by name, and their DOT form.
#include "content/graph.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "content/binder.hpp"
#include "content/screen_states.hpp"

namespace content {
namespace {

// What a class does is its registry entry's role; the content need not be bound for it.
const host::ClassInfo* class_named(std::string_view class_name) { return class_registry().find(class_name); }

// Puts a backslash before each quote and backslash, so that a name cannot end the quoted DOT
// string early: a"b becomes a\"b.
std::string dot_escaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string dot_id(std::string_view text) { return "\"" + dot_escaped(text) + "\""; }

/// A DOT label of two lines.
std::string dot_label(std::string_view first, std::string_view second) {
    // The line break goes in after both parts are escaped, as a backslash and an n for Graphviz to
    // read. Escaping the joined text instead would double that backslash and print it.
    return "\"" + dot_escaped(first) + "\\n" + dot_escaped(second) + "\"";
}

// The prefix keeps a link's node apart from a screen of the same name, which would otherwise be
// one node.
std::string link_node(std::string_view name) { return dot_id("link " + std::string(name)); }

} // namespace

// An unknown class gives the same empty view as a class of another role, so a caller cannot tell
// the two apart.
std::string_view screen_opened_by(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    const bool opens = cls != nullptr && (cls->role == host::Role::Tap || cls->role == host::Role::Hold);
    return opens ? cls->target : std::string_view{};
}

std::string_view back_target_of(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    return cls != nullptr && cls->role == host::Role::Back ? cls->target : std::string_view{};
}

// The gesture is Tap whatever the role of the class, a Hold loader included, and each role but
// Link gives Reach::Screen. Control, path and object stay empty for the caller to fill.
std::optional<Move> call_effect(const Binding& binding) {
    const host::ClassInfo* cls = class_named(binding.class_name);
    const host::Operation* operation = cls != nullptr ? cls->role_operation() : nullptr;
    // Covers an unknown class, a class without a role operation, and a binding that calls some
    // other operation of the class.
    if (operation == nullptr || operation->name != binding.operation) return std::nullopt;
    return Move{Gesture::Tap, cls->role == host::Role::Link ? Reach::Link : Reach::Screen, {}, cls->target, {}};
}

std::string_view load_operation_of(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    const host::Operation* operation = cls != nullptr ? cls->role_operation() : nullptr;
    return operation != nullptr ? operation->name : std::string_view{};
}

// Asks ScreenStates for one state per screen and flattens it. The views in the result outlive the
// local states only because they refer to names held elsewhere, so nothing owned by states may be
// stored as a view here.
std::vector<ScreenMoves> navigation_moves(const Content& content) {
    ScreenStates states(content);
    std::vector<ScreenMoves> all;
    all.reserve(content.screens.size());
    for (const auto& entry : content.screens) {
        const std::size_t id = states.state(entry.first);
        const ScreenState& state = states.at(id);
        ScreenMoves& moves = all.emplace_back();
        moves.screen = state.screen;
        // The kept object passed with a move is ignored, so the list does not tell whose move it
        // is.
        states.for_each_move(id, [&](const Move& move, const KeptObject*) { moves.moves.push_back(move); });
        if (state.back) moves.back = *state.back;
        state.for_each_tree(states.kept(state.kept_after), [&](const TreeMoves& tree, const KeptObject*) {
            moves.overridden.insert(moves.overridden.end(), tree.overridden.begin(), tree.overridden.end());
        });
        // Each back handler that loses is listed with the path of the one that wins. The winner is
        // read without a test, so back_lost may have entries only when back is set.
        for (const Move* lost : state.back_lost) moves.overridden.push_back({*lost, state.back->path});
    }
    return all;
}

namespace {

/// A kept object as the graph draws it: a node of its own, with its taps and holds, which
/// every screen after the one that keeps it offers.
struct KeptNode {
    std::string_view name;
    std::string_view screen; ///< the screen that keeps it
    // The identity of the object: the key in Drawing::kept and the source of the DOT node's id.
    Place path;
    // Gathered from the builds that keep the object, one move per path.
    std::vector<Move> moves;
};

/// What the graph draws of one screen: what it does in every state that shows it.
struct Drawn {
    std::string_view screen;
    std::vector<Move> moves; ///< its own taps and holds
    struct Back {
        Move move;
        // When set, the back edge is labelled "kept" and the object's name.
        const KeptNode* kept = nullptr; ///< the kept object whose handler it is, if one
    };
    std::vector<Back> backs;                 ///< each thing that its back key does
    std::vector<const KeptNode*> keeps;      ///< the objects that it keeps
    std::vector<const KeptNode*> carried;    ///< the objects kept before it that it is seen with
};

struct Drawing {
    std::vector<Drawn> screens; ///< in content order
    // The screens hold pointers to these nodes. A map leaves its nodes in place when it grows or
    // is moved, so the pointers stay good; a vector would break them, and a copied Drawing would
    // still point into the first one.
    std::map<Place, KeptNode> kept;
};

// The caller keeps seen between calls, so one set merges several builds. Moves are told apart by
// path alone: the first with a path stays, and a later one is dropped even if its target differs.
void add_moves(std::vector<Move>& to, std::set<Place>& seen, const std::vector<Move>& moves) {
    for (const Move& move : moves) {
        if (seen.insert(move.path).second) to.push_back(move);
    }
}

// Merges all the contexts in which a screen can be shown into one Drawn, so that each thing it can
// do is drawn once, however many states offer it.
Drawing drawing(const Content& content) {
    ScreenStates states(content);
    Drawing d;
    // Lives outside the screen loop and is keyed by the object, as the set for a node has to last
    // as long as the node, while seen starts afresh with each screen.
    std::map<Place, std::set<Place>> kept_seen;
    for (const auto& entry : content.screens) {
        Drawn& drawn = d.screens.emplace_back();
        drawn.screen = entry.first;
        std::set<Place> seen;
        // Several states may share one build, whose moves and kept objects need adding only once.
        std::set<const BuiltScreen*> builds;
        std::set<const Move*> backs;
        // The pointer set skips a handler already met; this one skips a different Move object with
        // the same path and target. One path with two targets still gives two edges.
        std::set<std::pair<Place, std::string_view>> drawn_backs;
        // An object met before keeps its node and the moves gathered so far. A new node starts
        // with no moves: being carried adds none, and they come when a build that keeps the object
        // is visited.
        auto node_of = [&](const KeptObject& object) {
            return &d.kept.try_emplace(object.path, KeptNode{object.name, object.screen, object.path, {}}).first->second;
        };
        for (const std::size_t id : states.contexts(entry.first)) {
            const ScreenState& state = states.at(id);
            for (const KeptObject* object : states.kept(state.kept_before)) {
                const KeptNode* node = node_of(*object);
                // A linear search keeps the order of first meeting, so the output does not depend
                // on addresses as a set of pointers would.
                if (std::find(drawn.carried.begin(), drawn.carried.end(), node) == drawn.carried.end())
                    drawn.carried.push_back(node);
            }
            if (builds.insert(state.built).second) {
                add_moves(drawn.moves, seen, state.built->own.moves);
                for (const KeptObject& object : state.built->kept) {
                    KeptNode* node = node_of(object);
                    if (std::find(drawn.keeps.begin(), drawn.keeps.end(), node) == drawn.keeps.end()) drawn.keeps.push_back(node);
                    add_moves(node->moves, kept_seen[object.path], object.moves.moves);
                }
            }
            // Skipping the rest is harmless only because the carried and kept objects of this
            // state are already recorded above.
            if (state.back == nullptr || !backs.insert(state.back).second) continue;
            if (!drawn_backs.emplace(state.back->path, state.back->target).second) continue;
            const KeptNode* by = nullptr;
            for (const KeptObject* object : states.kept(state.kept_after)) {
                for (const Move& handler : object->moves.back_handlers) {
                    // Compares addresses, not contents, so the handler is recognised only if
                    // state.back points into the kept object's own list.
                    if (&handler == state.back) by = node_of(*object);
                }
            }
            drawn.backs.push_back(Drawn::Back{*state.back, by});
        }
    }
    return d;
}

/// The screens that a drawing shows. The whole graph shows every screen of the content.
struct Part {
    std::string title;                                ///< added to the legend; empty for the whole graph
    std::optional<std::set<std::string_view>> shown;  ///< none: every screen
    std::map<std::string_view, std::size_t> further;  ///< at the depth limit: the moves that lead on

    // An absent set shows everything, while a set that is present is a strict limit, even when
    // empty.
    [[nodiscard]] bool shows(std::string_view screen) const { return !shown || shown->contains(screen); }
};

// False for links, quits and back keys, so the filters built on it never drop those from a part.
bool opens_screen(const Move& move) noexcept { return move.reach == Reach::Screen && move.gesture != Gesture::Back; }

// Built from the path, so two kept objects of one name stay two nodes.
std::string kept_node(const KeptNode& kept) { return dot_id("kept " + kept.path.str()); }

// Writes the screens first, then the edges, and last the nodes that only the edges revealed:
// missing and outside screens, links and the quit. DOT lets a node be used by an edge before its
// attributes are given, which makes one pass over the moves enough.
std::string dot(const Content& content, const Drawing& d, const Part& part) {
    std::string out =
        "// The navigation graph of the screen content; draw it with Graphviz: dot -Tsvg > graph.svg\n"
        "digraph screens {\n"
        "  graph [rankdir=LR, labelloc=t, fontname=\"Helvetica\",\n"
        "         label=\"" +
        (part.title.empty() ? std::string() : dot_escaped(part.title) + "\\n") +
        "tap: plain arrow   hold: bold blue arrow   back key: dashed" +
        (d.kept.empty() ? "" : "   kept object: green, dotted from the screen that keeps it") +
        "\"];\n"
        "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
        "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    for (const Drawn& drawn : d.screens) {
        if (!part.shows(drawn.screen)) continue;
        std::vector<std::string> attributes;
        if (drawn.screen == content.start) attributes.emplace_back("peripheries=2");
        if (const auto further = part.further.find(drawn.screen); further != part.further.end()) {
            attributes.push_back("label=" + dot_label(drawn.screen, "(" + std::to_string(further->second) +
                                                                        (further->second == 1 ? " move leads" : " moves lead") +
                                                                        " further)"));
        }
        out += "  " + dot_id(drawn.screen);
        for (std::size_t i = 0; i < attributes.size(); ++i) out += (i == 0 ? " [" : ", ") + attributes[i];
        out += attributes.empty() ? ";\n" : "];\n";
    }
    std::set<std::string_view> missing;
    std::set<std::string_view> outside;
    std::set<std::string_view> linked;
    bool quits = false;
    // Besides writing the line, it records the target in missing, outside, linked or quits. An
    // edge written without it would leave its target as a plain box.
    auto edge = [&](const std::string& from, const Move& move, const std::string& label) {
        std::string line = "  " + from + " -> ";
        std::vector<std::string> attributes;
        switch (move.reach) {
        case Reach::Screen:
            line += dot_id(move.target);
            // Tested before the part, so a screen that the content lacks is red even where the
            // part does not show it.
            if (!content.screens.contains(move.target)) {
                missing.insert(move.target);
            } else if (!part.shows(move.target)) {
                outside.insert(move.target);
            }
            break;
        case Reach::Link:
            line += link_node(move.target);
            linked.insert(move.target);
            break;
        case Reach::Quit:
            line += "\"quit\"";
            quits = true;
            break;
        }
        if (move.gesture == Gesture::Hold) attributes.emplace_back("style=bold, color=blue");
        // With constraint=false the back edges do not affect the ranks, so the left-to-right
        // layout follows the other edges.
        if (move.gesture == Gesture::Back) attributes.emplace_back("style=dashed, color=gray40, constraint=false");
        if (!label.empty()) attributes.push_back("label=" + dot_id(label));
        if (!attributes.empty()) {
            line += " [";
            for (std::size_t i = 0; i < attributes.size(); ++i) line += (i > 0 ? ", " : "") + attributes[i];
            line += "]";
        }
        out += line + ";\n";
    };
    // A control named like its target gets no label, as the node at the arrow's end already says
    // it.
    auto control_label = [](const Move& move) {
        return move.control != move.target ? std::string(move.control) : std::string();
    };
    for (const Drawn& drawn : d.screens) {
        if (!part.shows(drawn.screen)) continue;
        const std::string from = dot_id(drawn.screen);
        // Only the screens at the depth limit have moves to screens that are not shown.
        for (const Move& move : drawn.moves) {
            if (!opens_screen(move) || part.shows(move.target)) edge(from, move, control_label(move));
        }
        for (const Drawn::Back& back : drawn.backs) {
            // Not filtered by the part: a back key may lead out of it, and edge then notes the
            // target as outside.
            edge(from, back.move, back.kept != nullptr ? "kept " + std::string(back.kept->name) : std::string());
        }
        for (const KeptNode* kept : drawn.keeps) {
            out += "  " + from + " -> " + kept_node(*kept) + " [style=dotted, color=darkgreen, label=\"keeps\"];\n";
            for (const Move& move : kept->moves) {
                if (!opens_screen(move) || part.shows(move.target)) edge(kept_node(*kept), move, control_label(move));
            }
        }
    }
    // A part shows the objects that its screens are seen with, also those kept by a screen
    // outside it, from which they are dotted.
    std::vector<const KeptNode*> kept_from_outside;
    // An object whose keeper is shown was drawn with that keeper above. For another, the keeper
    // joins outside to get its grey node, and the list makes sure that several screens carrying
    // the object draw it once.
    for (const Drawn& drawn : d.screens) {
        if (!part.shows(drawn.screen)) continue;
        for (const KeptNode* kept : drawn.carried) {
            if (part.shows(kept->screen) ||
                std::find(kept_from_outside.begin(), kept_from_outside.end(), kept) != kept_from_outside.end())
                continue;
            kept_from_outside.push_back(kept);
            outside.insert(kept->screen);
            out += "  " + dot_id(kept->screen) + " -> " + kept_node(*kept) + " [style=dotted, color=darkgreen, label=\"keeps\"];\n";
            for (const Move& move : kept->moves) {
                if (!opens_screen(move) || part.shows(move.target)) edge(kept_node(*kept), move, control_label(move));
            }
        }
    }
    auto declare = [&](const KeptNode& kept) {
        out += "  " + kept_node(kept) + " [color=darkgreen, fontcolor=darkgreen, style=\"rounded,bold\", label=" +
               dot_label(kept.name, "kept from " + std::string(kept.screen)) + "];\n";
    };
    for (const Drawn& drawn : d.screens) {
        if (!part.shows(drawn.screen)) continue;
        for (const KeptNode* kept : drawn.keeps) declare(*kept);
    }
    for (const KeptNode* kept : kept_from_outside) declare(*kept);
    // These sets are sorted by name, so the nodes come out in the same order for the same content.
    for (std::string_view screen : missing) {
        out += "  " + dot_id(screen) + " [color=red, fontcolor=red, style=\"rounded,dashed\", label=" +
               dot_label(screen, "(not in this content)") + "];\n";
    }
    for (std::string_view screen : outside) {
        out += "  " + dot_id(screen) + " [color=gray60, fontcolor=gray40, style=\"rounded,dotted\", label=" +
               dot_label(screen, "(outside this part)") + "];\n";
    }
    for (std::string_view name : linked) {
        std::string_view link;
        // The edges carry only the loader's name, so the link itself is looked up by role and
        // name. With no break, the last match counts; without a match the second line is empty.
        for (const host::ClassInfo* cls : class_registry().classes()) {
            if (cls->role == host::Role::Link && cls->target == name) link = cls->link;
        }
        out += "  " + link_node(name) + " [shape=note, style=\"\", label=" + dot_label(name, link) + "];\n";
    }
    // One node serves each edge that quits, and it is declared only if there is such an edge.
    if (quits) out += "  \"quit\" [shape=circle, style=\"\"];\n";
    out += "}\n";
    return out;
}

} // namespace

std::string write_dot(const Content& content) { return dot(content, drawing(content), Part{}); }

// Draws the whole content first and then only chooses what to show, so a kept object from outside
// the part still has its node and moves.
std::optional<std::string> write_dot(const Content& content, std::string_view from, std::optional<std::size_t> depth) {
    if (!content.screens.contains(from)) return std::nullopt;
    const Drawing d = drawing(content);
    std::map<std::string_view, const Drawn*> by_screen;
    for (const Drawn& drawn : d.screens) by_screen.emplace(drawn.screen, &drawn);
    Part part;
    part.title = "the part under " + std::string(from) +
                 (depth ? ", " + std::to_string(*depth) + (*depth == 1 ? " move" : " moves") + " deep" : std::string());
    std::set<std::string_view>& shown = part.shown.emplace();
    // Breadth first, so that each screen is shown at its least depth. The taps and holds of an
    // object that a screen keeps, or is seen with, count as that screen's.
    std::vector<std::string_view> level{by_screen.find(from)->first};
    shown.insert(level.front());
    // Here at is the number of moves from the start to this level. The loop ends even when screens
    // lead back to each other, since a screen enters a level only when it is first added to shown.
    for (std::size_t at = 0; !level.empty(); ++at) {
        std::vector<std::string_view> next;
        for (std::string_view screen : level) {
            const auto drawn = by_screen.find(screen);
            if (drawn == by_screen.end()) continue; // a screen that the content lacks has no moves
            auto follow = [&](const Move& move) {
                if (!opens_screen(move) || shown.contains(move.target)) return;
                // With a depth of 1, the start adds its targets B and C at level 0. At level 1,
                // two moves from B to an unseen D count as 2 for B and leave D out, while a move
                // from B to C is not counted, as C is shown.
                if (depth && at == *depth) {
                    ++part.further[screen];
                    return;
                }
                shown.insert(move.target);
                next.push_back(move.target);
            };
            for (const Move& move : drawn->second->moves) follow(move);
            // Takes the addresses of the two lists, so that neither vector is copied into the
            // initializer list.
            for (const auto* kept_objects : {&drawn->second->keeps, &drawn->second->carried}) {
                for (const KeptNode* kept : *kept_objects) {
                    for (const Move& move : kept->moves) follow(move);
                }
            }
        }
        level = std::move(next);
    }
    return dot(content, d, part);
}

} // namespace content
