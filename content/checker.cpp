// The whole-content warnings, read from the navigation graph and the objects themselves.
#include "content/checker.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "content/graph.hpp"
#include "content/binder.hpp"

namespace content {
namespace {

Diagnostic warning(Place place, std::string message) {
    return Diagnostic{Severity::Warning, std::move(place), std::move(message)};
}

Place screen_place(std::string_view screen) { return Place().key("screens").key(screen); }

class Checker {
public:
    explicit Checker(const Content& content) : content_(content), all_(navigation_moves(content)) {
        for (const ScreenMoves& moves : all_) by_screen_.emplace(moves.screen, &moves);
    }

    std::vector<Diagnostic> run() {
        unreachable();
        back_key();
        for (const auto& [screen, objects] : content_.screens) {
            for (std::size_t i = 0; i < objects.size(); ++i) components(objects[i], screen_place(screen).at(i));
        }
        overridden();
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.place < b.place; });
        return std::move(found_);
    }

private:
    [[nodiscard]] bool has(std::string_view screen) const { return content_.screens.contains(screen); }

    void unreachable() {
        std::set<std::string_view> reached;
        std::vector<std::string_view> next;
        if (has(content_.start)) {
            reached.insert(content_.start);
            next.push_back(content_.start);
        }
        auto visit = [&](const Move& move) {
            if (move.reach == Reach::Screen && has(move.target) && reached.insert(move.target).second) {
                next.push_back(move.target);
            }
        };
        while (!next.empty()) {
            const ScreenMoves& moves = *by_screen_.at(next.back());
            next.pop_back();
            for (const Move& move : moves.moves) visit(move);
            if (moves.back) visit(*moves.back);
        }
        for (const ScreenMoves& moves : all_) {
            if (!reached.contains(moves.screen)) {
                found_.push_back(warning(screen_place(moves.screen),
                                         "no tap, hold or back key leads here from the start screen " +
                                             in_quotes(content_.start)));
            }
        }
    }

    /// The screen that the back key opens from there, or empty when it quits or does nothing.
    [[nodiscard]] std::string_view back_to(const ScreenMoves& moves) const {
        return moves.back && moves.back->reach == Reach::Screen && has(moves.back->target) ? moves.back->target
                                                                                            : std::string_view{};
    }
    [[nodiscard]] static bool quits(const ScreenMoves& moves) {
        return moves.back && moves.back->reach == Reach::Quit;
    }

    void back_key() {
        // What pressing back again and again from a screen comes to: empty when it quits.
        std::map<std::string_view, std::string> outcome;
        for (const ScreenMoves& moves : all_) {
            const Place path = screen_place(moves.screen);
            if (!moves.back) {
                found_.push_back(warning(path, "the back key does nothing here: no component of this screen is a "
                                               "Back_to_ handler or Exit"));
                continue;
            }
            if (quits(moves)) continue;
            if (back_to(moves).empty()) {
                found_.push_back(warning(path, "the back key does nothing here: the back handler at " +
                                                   moves.back->path.str() + " asks for " + in_quotes(moves.back->target) +
                                                   ", which this content does not have"));
                continue;
            }
            std::string& verdict = outcome[moves.screen];
            if (verdict.empty()) verdict = walk_back(moves, outcome);
            if (!verdict.empty()) {
                found_.push_back(warning(path, "pressing back again and again from here never reaches a screen "
                                               "that quits: " + verdict));
            }
        }
    }

    std::string walk_back(const ScreenMoves& from, std::map<std::string_view, std::string>& outcome) const {
        std::vector<std::string_view> walked{from.screen};
        std::string verdict;
        for (std::string_view at = back_to(from);;) {
            if (const auto known = outcome.find(at); known != outcome.end() && !known->second.empty()) {
                verdict = known->second;
                break;
            }
            if (const auto again = std::find(walked.begin(), walked.end(), at); again != walked.end()) {
                verdict = "it goes round";
                for (auto it = again; it != walked.end(); ++it) verdict += " " + in_quotes(*it) + " ->";
                verdict += " " + in_quotes(at);
                break;
            }
            const ScreenMoves& moves = *by_screen_.at(at);
            if (quits(moves)) break;
            const std::string_view next = back_to(moves);
            if (next.empty()) {
                verdict = "it ends on " + in_quotes(at) + ", where the back key does nothing";
                break;
            }
            walked.push_back(at);
            at = next;
        }
        for (std::string_view screen : walked) outcome[screen] = verdict;
        return verdict;
    }

    void components(const ObjectSpec& object, const Place& path) {
        for (std::size_t j = 0; j < object.components.size(); ++j) {
            const std::string& class_name = object.components[j].class_name;
            const Place at = path.key("components").at(j);
            if (const std::string_view screen = screen_opened_by(class_name); !screen.empty() && !has(screen)) {
                found_.push_back(warning(at.key("class"), in_quotes(class_name) + " opens " + in_quotes(screen) +
                                                            ", which this content does not have"));
            }
            if (const std::string_view screen = back_target_of(class_name); !screen.empty() && !has(screen)) {
                found_.push_back(warning(at.key("class"), in_quotes(class_name) + " returns to " + in_quotes(screen) +
                                                            ", which this content does not have"));
            }
            uncalled(object, j, at);
        }
        for (std::size_t i = 0; i < object.children.size(); ++i) {
            components(object.children[i], path.key("children").at(i));
        }
    }

    void uncalled(const ObjectSpec& object, std::size_t j, const Place& at) {
        const std::string& class_name = object.components[j].class_name;
        const std::string_view operation = load_operation_of(class_name);
        if (operation.empty()) return;
        const auto first = std::find_if(object.components.begin(), object.components.end(),
                                        [&](const ComponentSpec& c) { return c.class_name == class_name; });
        if (static_cast<std::size_t>(first - object.components.begin()) != j) {
            found_.push_back(warning(at, "nothing can call " + std::string(operation) + " of this second " +
                                             in_quotes(class_name) + ": a binding reaches the first " +
                                             in_quotes(class_name) + " of its object"));
            return;
        }
        auto calls = [&](const Binding& b) { return b.class_name == class_name && b.operation == operation; };
        bool called = std::any_of(object.activate.begin(), object.activate.end(), calls);
        for (const ComponentSpec& component : object.components) {
            if (component.on_long_click) called = called || std::any_of(component.on_long_click->begin(),
                                                                        component.on_long_click->end(), calls);
        }
        if (called) return;
        const host::ClassInfo* cls = class_registry().find(class_name);
        const bool hold = cls != nullptr && cls->role == host::Role::Hold;
        found_.push_back(warning(at, "nothing calls " + std::string(operation) + " of this " + in_quotes(class_name) +
                                         "; bind \"" + class_name + "." + std::string(operation) + "\" in " +
                                         (hold ? "its 'onLongClick'" : "the object's 'activate'")));
    }

    void overridden() {
        for (const ScreenMoves& moves : all_) {
            for (const ScreenMoves::Overridden& item : moves.overridden) {
                const Move& move = item.move;
                std::string message;
                if (move.gesture != Gesture::Back) {
                    message = "this request for " + in_quotes(move.target) + " never takes effect: the request at " +
                              item.by.str() + " is made first in the same frame, and only the first is carried out";
                } else if (quits(moves)) {
                    message = "this back handler never takes effect: the Exit at " + item.by.str() +
                              " quits in the same frame";
                } else {
                    message = "this back handler never takes effect: the back handler at " + item.by.str() +
                              " steps first, and only the first screen request of a frame is carried out";
                }
                found_.push_back(warning(move.path, std::move(message)));
            }
        }
    }

    const Content& content_;
    std::vector<ScreenMoves> all_;
    std::map<std::string_view, const ScreenMoves*> by_screen_;
    std::vector<Diagnostic> found_;
};

} // namespace

std::vector<Diagnostic> check_content(const Content& content) { return Checker(content).run(); }

} // namespace content
