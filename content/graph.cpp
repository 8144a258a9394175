// The navigation graph: moves read from content by name, and their DOT form.
#include "content/graph.hpp"

#include <functional>
#include <map>
#include <set>

#include "content/binder.hpp"

namespace content {
namespace {

// What a class does is its registry entry's role; the content need not be bound for it.
const host::ClassInfo* class_named(std::string_view class_name) { return class_registry().find(class_name); }

/// What calling a binding does, when it is a loader's Load_.
std::optional<Move> effect_of(const Binding& binding) {
    const host::ClassInfo* cls = class_named(binding.class_name);
    const host::Operation* operation = cls != nullptr ? cls->role_operation() : nullptr;
    if (operation == nullptr || operation->name != binding.operation) return std::nullopt;
    return Move{Gesture::Tap, cls->role == host::Role::Link ? Reach::Link : Reach::Screen, {}, cls->target, {}};
}

/// One gesture of one control: its calls in the order the host makes them.
class GestureReader {
public:
    GestureReader(ScreenMoves& moves, Gesture gesture, std::string_view control)
        : moves_(moves), gesture_(gesture), control_(control) {}

    void call(const Binding& binding, Place path) {
        std::optional<Move> move = effect_of(binding);
        if (!move) return;
        move->gesture = gesture_;
        move->control = control_;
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
    ScreenMoves& moves_;
    Gesture gesture_;
    std::string_view control_;
    std::optional<Place> first_request_;
};

void read_object(const ObjectSpec& object, const Place& path, ScreenMoves& moves,
                 std::vector<Move>& back_handlers, std::optional<Move>& exit) {
    GestureReader hold(moves, Gesture::Hold, object.name);
    for (std::size_t i = 0; i < object.components.size(); ++i) {
        const ComponentSpec& component = object.components[i];
        const Place at = path.key("components").at(i);
        const host::ClassInfo* cls = class_named(component.class_name);
        const host::Role role = cls != nullptr ? cls->role : host::Role::None;
        if (role == host::Role::Back) {
            back_handlers.push_back(Move{Gesture::Back, Reach::Screen, {}, cls->target, at});
        } else if (role == host::Role::Quit && !exit) {
            exit = Move{Gesture::Back, Reach::Quit, {}, {}, at};
        }
        if (!component.on_long_click) continue;
        for (std::size_t k = 0; k < component.on_long_click->size(); ++k) {
            hold.call((*component.on_long_click)[k], at.key("onLongClick").at(k));
        }
    }
    GestureReader tap(moves, Gesture::Tap, object.name);
    for (std::size_t k = 0; k < object.activate.size(); ++k) tap.call(object.activate[k], path.key("activate").at(k));
    for (std::size_t i = 0; i < object.children.size(); ++i) {
        read_object(object.children[i], path.key("children").at(i), moves, back_handlers, exit);
    }
}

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
    return "\"" + dot_escaped(first) + "\\n" + dot_escaped(second) + "\"";
}

std::string link_node(std::string_view name) { return dot_id("link " + std::string(name)); }

} // namespace

std::string_view screen_opened_by(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    const bool opens = cls != nullptr && (cls->role == host::Role::Tap || cls->role == host::Role::Hold);
    return opens ? cls->target : std::string_view{};
}

std::string_view back_target_of(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    return cls != nullptr && cls->role == host::Role::Back ? cls->target : std::string_view{};
}

std::string_view load_operation_of(std::string_view class_name) noexcept {
    const host::ClassInfo* cls = class_named(class_name);
    const host::Operation* operation = cls != nullptr ? cls->role_operation() : nullptr;
    return operation != nullptr ? operation->name : std::string_view{};
}

std::vector<ScreenMoves> navigation_moves(const Content& content) {
    std::vector<ScreenMoves> all;
    all.reserve(content.screens.size());
    for (const auto& [screen, objects] : content.screens) {
        ScreenMoves& moves = all.emplace_back();
        moves.screen = screen;
        std::vector<Move> back_handlers;
        std::optional<Move> exit;
        const Place path = Place().key("screens").key(screen);
        for (std::size_t i = 0; i < objects.size(); ++i) read_object(objects[i], path.at(i), moves, back_handlers, exit);
        // Handlers step in content order and the first screen request of a frame is carried
        // out, unless something quits in that frame.
        std::optional<Move> winner = exit;
        if (!winner && !back_handlers.empty()) winner = back_handlers.front();
        for (Move& handler : back_handlers) {
            if (winner && handler.path != winner->path) moves.overridden.push_back({std::move(handler), winner->path});
        }
        moves.back = std::move(winner);
    }
    return all;
}

namespace {

/// The screens that a drawing shows. The whole graph shows every screen of the content.
struct Part {
    std::string title;                                ///< added to the legend; empty for the whole graph
    std::optional<std::set<std::string_view>> shown;  ///< none: every screen
    std::map<std::string_view, std::size_t> further;  ///< at the depth limit: the moves that lead on

    [[nodiscard]] bool shows(std::string_view screen) const { return !shown || shown->contains(screen); }
};

bool opens_screen(const Move& move) noexcept { return move.reach == Reach::Screen && move.gesture != Gesture::Back; }

std::string dot(const Content& content, const std::vector<ScreenMoves>& all, const Part& part) {
    std::string out =
        "// The navigation graph of the screen content; draw it with Graphviz: dot -Tsvg > graph.svg\n"
        "digraph screens {\n"
        "  graph [rankdir=LR, labelloc=t, fontname=\"Helvetica\",\n"
        "         label=\"" +
        (part.title.empty() ? std::string() : dot_escaped(part.title) + "\\n") +
        "tap: plain arrow   hold: bold blue arrow   back key: dashed\"];\n"
        "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
        "  edge [fontname=\"Helvetica\", fontsize=10];\n";
    for (const ScreenMoves& moves : all) {
        if (!part.shows(moves.screen)) continue;
        std::vector<std::string> attributes;
        if (moves.screen == content.start) attributes.emplace_back("peripheries=2");
        if (const auto further = part.further.find(moves.screen); further != part.further.end()) {
            attributes.push_back("label=" + dot_label(moves.screen, "(" + std::to_string(further->second) +
                                                                        (further->second == 1 ? " move leads" : " moves lead") +
                                                                        " further)"));
        }
        out += "  " + dot_id(moves.screen);
        for (std::size_t i = 0; i < attributes.size(); ++i) out += (i == 0 ? " [" : ", ") + attributes[i];
        out += attributes.empty() ? ";\n" : "];\n";
    }
    std::set<std::string_view> missing;
    std::set<std::string_view> outside;
    std::set<std::string_view> linked;
    bool quits = false;
    auto edge = [&](std::string_view from, const Move& move) {
        std::string line = "  " + dot_id(from) + " -> ";
        std::vector<std::string> attributes;
        switch (move.reach) {
        case Reach::Screen:
            line += dot_id(move.target);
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
        if (move.gesture == Gesture::Back) attributes.emplace_back("style=dashed, color=gray40, constraint=false");
        if (!move.control.empty() && move.control != move.target) attributes.push_back("label=" + dot_id(move.control));
        if (!attributes.empty()) {
            line += " [";
            for (std::size_t i = 0; i < attributes.size(); ++i) line += (i > 0 ? ", " : "") + attributes[i];
            line += "]";
        }
        out += line + ";\n";
    };
    for (const ScreenMoves& moves : all) {
        if (!part.shows(moves.screen)) continue;
        for (const Move& move : moves.moves) {
            // Only the screens at the depth limit have moves to screens that are not shown.
            if (!opens_screen(move) || part.shows(move.target)) edge(moves.screen, move);
        }
        if (moves.back) edge(moves.screen, *moves.back);
    }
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
        for (const host::ClassInfo* cls : class_registry().classes()) {
            if (cls->role == host::Role::Link && cls->target == name) link = cls->link;
        }
        out += "  " + link_node(name) + " [shape=note, style=\"\", label=" + dot_label(name, link) + "];\n";
    }
    if (quits) out += "  \"quit\" [shape=circle, style=\"\"];\n";
    out += "}\n";
    return out;
}

} // namespace

std::string write_dot(const Content& content) { return dot(content, navigation_moves(content), Part{}); }

std::optional<std::string> write_dot(const Content& content, std::string_view from, std::optional<std::size_t> depth) {
    if (!content.screens.contains(from)) return std::nullopt;
    const std::vector<ScreenMoves> all = navigation_moves(content);
    std::map<std::string_view, const ScreenMoves*> by_screen;
    for (const ScreenMoves& moves : all) by_screen.emplace(moves.screen, &moves);
    Part part;
    part.title = "the part under " + std::string(from) +
                 (depth ? ", " + std::to_string(*depth) + (*depth == 1 ? " move" : " moves") + " deep" : std::string());
    std::set<std::string_view>& shown = part.shown.emplace();
    // Breadth first, so that each screen is shown at its least depth.
    std::vector<std::string_view> level{by_screen.find(from)->first};
    shown.insert(level.front());
    for (std::size_t at = 0; !level.empty(); ++at) {
        std::vector<std::string_view> next;
        for (std::string_view screen : level) {
            const auto moves = by_screen.find(screen);
            if (moves == by_screen.end()) continue; // a screen that the content lacks has no moves
            for (const Move& move : moves->second->moves) {
                if (!opens_screen(move) || shown.contains(move.target)) continue;
                if (depth && at == *depth) {
                    ++part.further[screen];
                    continue;
                }
                shown.insert(move.target);
                next.push_back(move.target);
            }
        }
        level = std::move(next);
    }
    return dot(content, all, part);
}

} // namespace content
