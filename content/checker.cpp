// The whole-content warnings, read from the navigation graph and the objects themselves.
#include "content/checker.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "content/glyphs.hpp"
#include "content/graph.hpp"
#include "content/binder.hpp"
#include "content/screen_states.hpp"

namespace content {
namespace {

// Collects warnings about content that is allowed but probably not what was meant: screens nobody
// can reach, back keys that lead nowhere, loaders nothing calls, requests that always lose.
// ScreenStates supplies the states that screens can be in, each with its kept objects and back
// handler; the checks read those states and the object trees and add to one list, without changing
// the content. The pass over the states must come before overridden(), which judges the requests
// that it gathered. At the end the list is put in the order of places.
Diagnostic warning(Place place, std::string message) {
    return Diagnostic{Severity::Warning, std::move(place), std::move(message)};
}

Place screen_place(std::string_view screen) { return Place().key("screens").key(screen); }

class Checker {
public:
    explicit Checker(const Content& content) : content_(content), states_(content) {}

    std::vector<Diagnostic> run() {
        // Reaching the limit is reported, not treated as failure: the checks below still run on
        // the states that were followed.
        if (!states_.complete()) {
            found_.push_back(warning(Place().key("screens"),
                                     "objects are kept in more combinations than the checker follows (it stops after " +
                                         std::to_string(ScreenStates::move_limit) +
                                         " moves): what it says of the screens after them may miss some"));
        }
        unreachable();
        back_key();
        for (const auto& [screen, spec] : content_.screens) {
            if (const auto c = first_invisible(spec.title)) {
                found_.push_back(warning(screen_place(screen).key("title"), invisible_character_message("title", *c)));
            }
            const Place objects = objects_place(screen_place(screen), spec);
            for (std::size_t i = 0; i < spec.objects.size(); ++i) components(spec.objects[i], objects.at(i));
        }
        // The order matters: seen_states() fills requests_, and overridden() finds nothing to say
        // while that is empty.
        seen_states();
        overridden();
        // The sort is stable, so warnings at one place keep the order of the passes: a screen's
        // unreachable warning stays ahead of its back key warning.
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.place < b.place; });
        // A member is not moved by a plain return, so the move is asked for. It leaves found_
        // drained, and run() is meant for one call.
        return std::move(found_);
    }

private:
    [[nodiscard]] bool has(std::string_view screen) const { return content_.screens.contains(screen); }

    void unreachable() {
        // Several states can show one screen, with different objects kept; the set reduces them to
        // screen names.
        std::set<std::string_view> reached;
        for (const std::size_t state : states_.reached()) reached.insert(states_.at(state).screen);
        for (const auto& entry : content_.screens) {
            if (!reached.contains(entry.first)) {
                found_.push_back(warning(screen_place(entry.first),
                                         "no tap, hold or back key leads here from the start screen " +
                                             in_quotes(content_.start)));
            }
        }
    }

    /// The state that the back key opens from there, or none when it quits or does nothing.
    [[nodiscard]] std::optional<std::size_t> back_to(std::size_t state) {
        const Move* back = states_.at(state).back;
        if (back == nullptr || back->reach != Reach::Screen) return std::nullopt;
        // The answer is a state and not just a screen, because what is kept can make the same
        // screen behave differently on the next press.
        return states_.after(state, *back);
    }
    [[nodiscard]] bool quits(std::size_t state) const {
        const Move* back = states_.at(state).back;
        return back != nullptr && back->reach == Reach::Quit;
    }

    void back_key() {
        // What pressing back again and again from a state comes to: empty when it quits.
        std::unordered_map<std::size_t, std::string> outcome;
        for (const auto& entry : content_.screens) {
            const Place path = screen_place(entry.first);
            // One warning of each kind a screen, from the first state that shows it.
            bool nothing = false;
            bool missing = false;
            bool never = false;
            // A screen is judged in each state that shows it, since its back handler may differ
            // between them.
            for (const std::size_t state : states_.contexts(entry.first)) {
                const Move* back = states_.at(state).back;
                if (!back) {
                    // exchange gives the old value and sets the flag, so the first state with this
                    // trouble warns and later ones pass silently.
                    if (!std::exchange(nothing, true)) {
                        found_.push_back(warning(path, "the back key does nothing here: no component of this screen is a "
                                                       "Back_to_ handler or Exit"));
                    }
                    continue;
                }
                // Must come before the next test: back_to() gives none for a quit as well, and a
                // back key that quits would be reported as asking for a missing screen.
                if (quits(state)) continue;
                // A handler exists here and does not quit, so none can only mean that its screen
                // request leads to no screen of the content.
                if (!back_to(state)) {
                    if (!std::exchange(missing, true)) {
                        found_.push_back(warning(path, "the back key does nothing here: the back handler at " + back->path.str() +
                                                           " asks for " + in_quotes(back->target) +
                                                           ", which this content does not have"));
                    }
                    continue;
                }
                const auto known = outcome.find(state);
                // A verdict found by an earlier walk is reused. A new walk may start here because
                // the tests above have shown that this state has a next one.
                const std::string verdict = known != outcome.end() ? known->second : walk_back(state, outcome);
                // The flag is touched only when there is something to report, so a state that does
                // reach a quit does not use up the screen's one warning.
                if (!verdict.empty() && !std::exchange(never, true)) {
                    found_.push_back(warning(path, "pressing back again and again from here never reaches a screen "
                                                   "that quits: " + verdict));
                }
            }
        }
    }

    // Follows the back key from one state until it meets a known verdict, a state already on this
    // walk, a quit or a dead end. The caller must have checked that back_to(from) gives a state,
    // as it is read without a test. Each step that goes on adds a new state to walked, so the walk
    // ends.
    std::string walk_back(std::size_t from, std::unordered_map<std::size_t, std::string>& outcome) {
        std::vector<std::size_t> walked{from};
        std::string verdict;
        for (std::size_t at = *back_to(from);;) {
            // Every state walked before is known, the ones that come to a quit too.
            if (const auto known = outcome.find(at); known != outcome.end()) {
                verdict = known->second;
                break;
            }
            if (const auto again = std::find(walked.begin(), walked.end(), at); again != walked.end()) {
                verdict = "it goes round";
                // Names only the ring, not the way into it. Walking A, B, C where C goes back to B
                // gives B -> C -> B, and A is left out.
                for (auto it = again; it != walked.end(); ++it) verdict += " " + in_quotes(states_.at(*it).screen) + " ->";
                verdict += " " + in_quotes(states_.at(at).screen);
                break;
            }
            // Leaves the verdict empty, which stands for reaching a quit. This last state is not
            // recorded, and need not be: back_key() asks quits() before it looks for an outcome.
            if (quits(at)) break;
            const std::optional<std::size_t> next = back_to(at);
            if (!next) {
                verdict = "it ends on " + in_quotes(states_.at(at).screen) + ", where the back key does nothing";
                break;
            }
            walked.push_back(at);
            at = *next;
        }
        // All the states walked share the end that was found. If A goes to B and B to a screen
        // that quits, A and B both get the empty verdict, and a later look at B needs no walk.
        for (std::size_t state : walked) outcome[state] = verdict;
        return verdict;
    }

    void components(const ObjectSpec& object, const Place& path) {
        const Material& material = *object.material;
        for (const auto& [key, shown] : {std::pair{"label", &object.label}, std::pair{"text", &material.text}}) {
            if (const auto c = first_invisible(*shown)) found_.push_back(warning(path.key(key), invisible_character_message(key, *c)));
        }
        if (material.alt) {
            if (const auto c = first_invisible(*material.alt)) found_.push_back(warning(path.key("alt"), invisible_character_message("alt text", *c)));
        }
        // Only an absent alt warns. An empty one counts as an answer, that of a picture which only
        // decorates.
        if (!material.picture.empty() && !material.alt) {
            found_.push_back(warning(path.key("picture"),
                                     "the picture has no 'alt': a screen reader says nothing of it; give the words it "
                                     "should say, or \"\" for a picture that only decorates"));
        }
        for (std::size_t j = 0; j < object.components.size(); ++j) {
            const std::string_view class_name = object.components[j].class_name;
            const Place at = path.key("components").at(j);
            // An empty name means that the class opens no screen, so there is nothing to look for.
            // The back targets below are read the same way.
            if (const std::string_view screen = screen_opened_by(class_name); !screen.empty() && !has(screen)) {
                found_.push_back(warning(at.key("class"), in_quotes(class_name) + " opens " + in_quotes(screen) +
                                                            ", which this content does not have"));
            }
            if (const std::string_view screen = back_target_of(class_name); !screen.empty() && !has(screen)) {
                found_.push_back(warning(at.key("class"), in_quotes(class_name) + " returns to " + in_quotes(screen) +
                                                            ", which this content does not have"));
            }
            // A loader gets at most one of these two warnings: when nothing calls its Load_, that
            // is the trouble to mend first, and the idle hold is not mentioned.
            if (!uncalled(object, j, at)) unheld(object, j, at);
            if (object.components[j].has_on_long_click) repeated(object.components[j].on_long_click, at.key("onLongClick"), "a hold");
        }
        repeated(object.activate, path.key("activate"), "a tap");
        // Children pass through the same checks as top-level objects, with the path growing by one
        // 'children' level at each depth.
        for (std::size_t i = 0; i < object.children->size(); ++i) {
            components((*object.children)[i], path.key("children").at(i));
        }
    }

    /// Warns about a loader whose Load_ nothing calls; tells whether it did.
    bool uncalled(const ObjectSpec& object, std::size_t j, const Place& at) {
        const std::string_view class_name = object.components[j].class_name;
        const std::string_view operation = load_operation_of(class_name);
        if (operation.empty()) return false;
        // The search always succeeds, as component j itself matches. If the first match is an
        // earlier one, j is out of reach, because bind_call() in the binder stops at the first
        // component of a class.
        const auto first = std::find_if(object.components.begin(), object.components.end(),
                                        [&](const ComponentSpec& c) { return c.class_name == class_name; });
        if (static_cast<std::size_t>(first - object.components.begin()) != j) {
            found_.push_back(warning(at, "nothing can call " + std::string(operation) + " of this second " +
                                             in_quotes(class_name) + ": a binding reaches the first " +
                                             in_quotes(class_name) + " of its object"));
            return true;
        }
        auto calls = [&](const Binding& b) { return b.class_name == class_name && b.operation == operation; };
        bool called = std::any_of(object.activate.begin(), object.activate.end(), calls);
        // The hold list of any component of the object counts, not just the loader's own. Other
        // objects need no look, since a binding reaches only components of its own object.
        for (const ComponentSpec& component : object.components) {
            called = called || std::any_of(component.on_long_click.begin(), component.on_long_click.end(), calls);
        }
        if (called) return false;
        const bool hold = is_hold_loader(object.components[j]);
        found_.push_back(warning(at, "nothing calls " + std::string(operation) + " of this " + in_quotes(class_name) +
                                         "; bind \"" + std::string(class_name) + "." + std::string(operation) + "\" in " +
                                         (hold ? "its 'onLongClick'" : "the object's 'activate'")));
        return true;
    }

    [[nodiscard]] static bool is_hold_loader(const ComponentSpec& component) {
        // Looked up by name in the shared registry, so it does not rely on the component's
        // resolved pointer. An unknown class counts as no hold loader.
        const host::ClassInfo* cls = class_registry().find(component.class_name);
        return cls != nullptr && cls->role == host::Role::Hold;
    }
    [[nodiscard]] static bool calls_on_hold(const ComponentSpec& component) {
        return !component.on_long_click.empty();
    }

    /// A hold loader whose hold calls nothing, on a control that no other hold loader makes do
    /// anything: the hold is timed for nothing (its Load_ is called some other way, a tap say).
    void unheld(const ObjectSpec& object, std::size_t j, const Place& at) {
        const ComponentSpec& component = object.components[j];
        if (!is_hold_loader(component) || calls_on_hold(component)) return;
        // This loader cannot match, since it was just found to call nothing; a match is another
        // hold loader that gives the hold something to do.
        if (std::any_of(object.components.begin(), object.components.end(),
                        [](const ComponentSpec& c) { return is_hold_loader(c) && calls_on_hold(c); }))
            return;
        const std::string_view class_name = component.class_name;
        const std::string operation(load_operation_of(class_name));
        // Tells the author why the loader is not dead altogether: its operation still runs on a
        // tap, and only the hold is idle.
        const bool tapped = std::any_of(object.activate.begin(), object.activate.end(), [&](const Binding& b) {
            return b.class_name == class_name && b.operation == operation;
        });
        // Points at the empty setting when it was written, and at the component when there is no
        // setting to point at.
        found_.push_back(warning(
            component.has_on_long_click ? at.key("onLongClick") : at,
            "holding this control does nothing: this " + in_quotes(class_name) + " times the hold, but " +
                (component.has_on_long_click ? "its 'onLongClick' is empty" : "it has no 'onLongClick' to call") +
                (tapped ? " (a tap calls its " + operation + ", through the object's 'activate')" : std::string()) +
                "; bind \"" + std::string(class_name) + "." + operation + "\" in its 'onLongClick' for a hold to open " +
                in_quotes(screen_opened_by(class_name))));
    }

    /// A binding listed again in one list is called again by one gesture: a link opened as
    /// many times, a screen asked for again.
    void repeated(const std::vector<Binding>& list, const Place& path, std::string_view gesture) {
        // What one binding did in the list: where it came first, where it came the second time,
        // and how often in all.
        struct Seen {
            std::size_t first = 0;
            std::size_t again = 0;
            std::size_t times = 0;
        };
        // Found in one pass: a list may be long.
        std::map<std::pair<std::string_view, std::string_view>, Seen> seen;
        // Pointers into the map stay good while it grows, as std::map does not move its entries.
        std::vector<const Seen*> repeats;
        for (std::size_t k = 0; k < list.size(); ++k) {
            Seen& s = seen[{list[k].class_name, list[k].operation}];
            if (s.times == 0) s.first = k;
            // Tested before the count goes up, so it holds at the second sight only. For the list
            // A, B, A, A, the entry for A ends with first 0, again 2 and times 3, and gives a
            // single warning at index 2.
            if (s.times == 1) {
                s.again = k;
                repeats.push_back(&s);
            }
            ++s.times;
        }
        for (const Seen* s : repeats) {
            const Binding& binding = list[s->first];
            found_.push_back(warning(path.at(s->again),
                                     in_quotes(binding.written()) + " is bound here again, first at " +
                                         path.at(s->first).str() + ": " + std::string(gesture) + " calls it " +
                                         std::to_string(s->times) + " times"));
        }
    }

    /// What the host makes of each screen in the states that show it: objects destroyed as the
    /// screen is built, names that a kept object takes from a later screen's controls, and the
    /// screen requests that lose to another. Each build and each kept object is read once.
    void seen_states() {
        // Builds, kept objects and moves are told apart by address: states that share one share
        // its pointer, and it is read at the first of them.
        std::set<const BuiltScreen*> builds;
        std::set<const KeptObject*> kept_read;
        std::set<const Move*> carried_out;
        for (const auto& entry : content_.screens) {
            for (const std::size_t id : states_.contexts(entry.first)) {
                const ScreenState& state = states_.at(id);
                const std::vector<const KeptObject*>& kept = states_.kept(state.kept_after);
                if (builds.insert(state.built).second) {
                    for (const Destroyed& d : state.built->destroyed) destroyed(d, state);
                    for (const ScreenMoves::Overridden& item : state.built->own.overridden) lost(item, false);
                }
                for (const KeptObject* object : kept) {
                    if (!kept_read.insert(object).second) continue;
                    for (const ScreenMoves::Overridden& item : object->moves.overridden) lost(item, false);
                }
                // Not limited to once for each build, because the clash depends on which kept
                // objects meet which screen; hidden_ keeps the warnings from repeating.
                clashes(state, kept);
                const bool quit = state.back != nullptr && state.back->reach == Reach::Quit;
                for (const Move* handler : state.back_lost) lost({*handler, state.back->path}, quit);
                // The winning back handler is marked even if it lost in another state, or does so
                // later. That is why the losses are only noted here and judged after all the
                // states are read.
                if (state.back != nullptr && carried_out.insert(state.back).second) {
                    requests_[state.back->path].carried_out = true;
                }
            }
        }
    }

    void destroyed(const Destroyed& d, const ScreenState& state) {
        // The registered instance is either recorded with the destruction itself or, failing that,
        // looked up among what was kept before the screen was built.
        const Registered* registered =
            d.registered ? &*d.registered : states_.registered(state.kept_before, d.class_name);
        // A copy of the object that carries the registered instance goes at once, and the one
        // that stays does all that the copy would: what a single instance is there for (a
        // screen seen again after it kept its own, or one control kept across screens).
        if (registered == nullptr || (!d.takes_registered && *registered->object == *d.spec) ||
            !destroyed_.insert(d.object).second) {
            // The place is entered in destroyed_ by the last of the conditions, so an object
            // passed over as a harmless copy in one build can still be reported from another.
            return;
        }
        found_.push_back(warning(d.object, "this object is destroyed, with everything under it, as soon as its screen "
                                           "is built: its component at " + d.by.str() +
                                           " is a second instance of a single-instance class, and the one registered "
                                           "is at " + registered->path.str() + (d.kept ? ", on a kept object" : "")));
    }

    /// A control is found by name kept objects first, so a kept control hides a later one of its name.
    void clashes(const ScreenState& state, const std::vector<const KeptObject*>& kept) {
        // Holds the control that wins each name, which is the first one met in the order of the
        // kept objects.
        std::map<std::string_view, const TreeMoves::Control*> named;
        auto hide = [&](const TreeMoves::Control& control, const TreeMoves::Control& first, bool own) {
            // One warning for each hidden control, however many states hide it; the first state
            // found gives the screen and the winner that are named.
            if (!hidden_.insert(control.path).second) return;
            found_.push_back(warning(control.path,
                                     "on " + in_quotes(state.screen) + " the kept object at " + first.path.str() +
                                         " has this control's name " + in_quotes(control.name) +
                                         " and comes first: a tap or hold by that name reaches the kept one" +
                                         (own ? "; in a play script, 'screen:" + escaped(control.name) + "' reaches this one"
                                              : std::string())));
        };
        for (const KeptObject* object : kept) {
            for (const TreeMoves::Control& control : object->moves.controls) {
                // emplace leaves an existing entry alone, so the earlier control stays the winner.
                // If two kept objects and the screen all have a control "ok", the second kept one
                // and the screen's own are both reported against the first.
                const auto [first, fresh] = named.emplace(control.name, &control);
                if (!fresh) hide(control, *first->second, false);
            }
        }
        for (const auto& [name, first] : named) {
            // The screen's own controls are compared with the kept ones only; they never enter
            // named.
            if (const auto own = state.built->own_controls.find(name); own != state.built->own_controls.end()) {
                hide(*own->second, *first, true);
            }
        }
    }

    /// A screen request that loses to another in one state; it never takes effect unless it
    /// wins in another.
    void lost(const ScreenMoves::Overridden& item, bool to_quit) {
        Request& r = requests_[item.move.path];
        // Keeps the first loss, so the warning names one definite winner and later states do not
        // replace it.
        if (r.first_lost) return;
        r.first_lost = item;
        r.to_quit = to_quit;
    }

    void overridden() {
        for (const auto& [path, request] : requests_) {
            // Skips a request that won in some state, and also an entry that was made only to mark
            // a winner and has no loss to tell of.
            if (request.carried_out || !request.first_lost) continue;
            const Move& move = request.first_lost->move;
            const Place& by = request.first_lost->by;
            std::string message;
            if (move.gesture != Gesture::Back) {
                message = "this request for " + in_quotes(move.target) + " never takes effect: the request at " + by.str() +
                          " is made first in the same frame, and only the first is carried out";
            } else if (request.to_quit) {
                message = "this back handler never takes effect: the Exit at " + by.str() + " quits in the same frame";
            } else {
                message = "this back handler never takes effect: the back handler at " + by.str() +
                          " steps first, and only the first screen request of a frame is carried out";
            }
            found_.push_back(warning(move.path, std::move(message)));
        }
    }

    struct Request {
        std::optional<ScreenMoves::Overridden> first_lost; ///< the first state in which it loses
        bool to_quit = false;
        bool carried_out = false; ///< in some state it wins
    };

    const Content& content_;
    // Initialised from the content in the constructor, before any check runs, and read by nearly
    // all of them.
    ScreenStates states_;
    std::map<Place, Request> requests_;
    // The places already warned about, here and in hidden_, kept across states so that an object
    // or control is reported once.
    std::set<Place> destroyed_;
    std::set<Place> hidden_;
    std::vector<Diagnostic> found_;
};

} // namespace

// The content is held by reference for the length of this call, and an empty result means that no
// check had anything to say.
std::vector<Diagnostic> check_content(const Content& content) { return Checker(content).run(); }

} // namespace content
