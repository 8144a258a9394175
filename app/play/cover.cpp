// The cover walk over a real runtime, planned by the model of what each screen offers with
// each set of kept objects, and its report.
//
// [SECTION] Outcomes and the report
// [SECTION] The walk
// [SECTION] Table
// [SECTION] JSON
#include "app/play/cover.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <unordered_map>

#include "app/play/script.hpp"
#include "content/escape.hpp"
#include "content/screen_states.hpp"
#include "content/stage.hpp"
#include "host/contract.hpp"
#include "host/record.hpp"
#include "host/runtime.hpp"
#include "navigation/loader_bases.hpp"

namespace app::play {

// [SECTION] Outcomes and the report

std::string Effect::str() const {
    // The parts come in a fixed order: quitting, the screen opened, the screens lacking, then the
    // links. An effect with opens "info" and one link "mailto:x" reads "opens info, link
    // mailto:x".
    std::vector<std::string> parts;
    if (quits) parts.emplace_back("quits");
    if (!opens.empty()) parts.push_back("opens " + opens);
    for (const std::string& screen : missing) parts.push_back("asks for " + screen + ", which the content lacks");
    for (const std::string& link : links) parts.push_back("link " + link);
    // A gesture that was tried without effect still gets a word, so that in the table it differs
    // from a gesture that was not tried, whose cell is empty.
    if (parts.empty()) return "nothing";
    std::string text = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) text += ", " + parts[i];
    return text;
}

std::size_t CoverReport::screens_reached() const noexcept {
    return static_cast<std::size_t>(std::count_if(screens.begin(), screens.end(), [](const CoveredScreen& s) { return s.reached; }));
}

std::size_t CoverReport::controls_reached() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(controls.begin(), controls.end(), [](const CoveredControl& c) { return c.reached; }));
}

bool CoverReport::all_reached() const noexcept {
    // An incomplete model or a single note is enough for false, even when each screen and control
    // that the content lists was reached.
    return complete && notes.empty() && screens_reached() == screens.size() && controls_reached() == controls.size();
}

namespace {

// Outcomes are equal when all their fields are, the order of links and missing screens included.
// Adding "nothing" to the list "nothing", "opens info" leaves it as it is; a new outcome goes
// last, which keeps the order of discovery.
void add_once(std::vector<Effect>& outcomes, const Effect& outcome) {
    if (std::find(outcomes.begin(), outcomes.end(), outcome) == outcomes.end()) outcomes.push_back(outcome);
}

content::Place screen_place(std::string_view screen) { return content::Place().key("screens").key(screen); }

/// The screens and controls of the content in content order, and where each control's
/// spec is among them.
class Items {
public:
    // The indexes hold positions in the report's vectors rather than pointers, because the vectors
    // still grow while this loop runs. The names are views of the content's keys and the specs are
    // known by their addresses, so the content must neither move nor change while the report is in
    // use.
    explicit Items(const content::Content& content, CoverReport& report) : report_(report) {
        for (const auto& [name, spec] : content.screens) {
            screen_index_.emplace(name, report_.screens.size());
            report_.screens.push_back(CoveredScreen{name, screen_place(name), false, 0, {}});
            const content::Place objects = content::objects_place(screen_place(name), spec);
            for (std::size_t i = 0; i < spec.objects.size(); ++i) add(name, spec.objects[i], objects.at(i));
        }
    }

    // The pointer leads into the report's own vector. It stays valid through the walk because
    // nothing is added to the screens or controls after the constructor; a name that the content
    // lacks gives null.
    [[nodiscard]] CoveredScreen* screen(std::string_view name) {
        const auto found = screen_index_.find(name);
        return found != screen_index_.end() ? &report_.screens[found->second] : nullptr;
    }
    // Null for an object that is no control, and for a null spec.
    [[nodiscard]] CoveredControl* control(const content::ObjectSpec* spec) {
        const auto found = control_index_.find(spec);
        return found != control_index_.end() ? &report_.controls[found->second] : nullptr;
    }

private:
    // An object comes before its children, and the children of an object that is no control are
    // searched too. All controls of one screen therefore lie together, in the order of the
    // screens, which write_table relies on.
    void add(std::string_view screen, const content::ObjectSpec& object, const content::Place& place) {
        if (content::is_control(object)) {
            control_index_.emplace(&object, report_.controls.size());
            report_.controls.push_back(CoveredControl{screen, object.name, place, false, {}, {}, {}});
        }
        for (std::size_t i = 0; i < object.children->size(); ++i) add(screen, (*object.children)[i], place.key("children").at(i));
    }

    CoverReport& report_;
    std::unordered_map<std::string_view, std::size_t> screen_index_;
    std::unordered_map<const content::ObjectSpec*, std::size_t> control_index_;
};

// [SECTION] The walk

enum class Gesture : unsigned char { Tap, Hold, Back };

/// How the walk first reached a state: from which state, by which move.
struct Step {
    // Following `from` again and again ends at the start state, which has no step of its own.
    std::size_t from = 0;
    // The address of a move that the model handed out, not a copy: the model must keep its moves
    // in place for as long as the steps are used.
    const content::Move* move = nullptr; ///< a tap or hold of a control, or the back key
    bool kept = false;                   ///< whether the control is on a kept object
};

// Drives the app and the model side by side. The constructor plans a route to each state; run()
// then takes the states one at a time, starts the app anew, replays the route and tries the
// gestures. Each gesture passes through act(), which asks the model where it should lead, performs
// it, records what the events said and has check() compare the two. `at_` is the model's side of
// the position, and `lost_` ends the use of a run once the two disagree.
class Walk {
public:
    Walk(const content::Content& content, float frame_time, std::ostream& trace, CoverReport& report)
        : content_(content), states_(content), frame_time_(frame_time), trace_(trace), report_(report),
          items_(content, report), sink_(*this) {
        const std::optional<std::uint64_t> frames = covering_frames(navigation::hold_threshold, frame_time);
        // The optional is dereferenced just below, so a frame time for which there is no such
        // number has to be caught here.
        host::detail::expect(frames.has_value(), "cover: no number of frames reaches the hold threshold");
        hold_frames_ = *frames;
        report_.start = content.start;
        report_.complete = states_.complete();
        // This note is made before any run, so the limit on notes cannot crowd it out.
        if (!report_.complete) {
            report_.notes.push_back("objects are kept in more combinations than the walk follows (it stops after " +
                                    std::to_string(content::ScreenStates::move_limit) +
                                    " moves of the model): screens after them may be missing");
        }
        // Comes last, since it needs the finished model and fills the order and the steps that
        // run() works from.
        plan();
    }

    void run() {
        for (const std::size_t state : order_) cover_state(state);
        // run_to() ends the run before it, so the last run has to be ended here, or its frames
        // would be missing from the total.
        end_run();
        report_.states = order_.size();
        // Reasons wait until all states are done: whether a screen was reached, which the first
        // reason depends on, can change up to the last run.
        for (CoveredControl& control : report_.controls) {
            if (!control.reached) control.never = why_never(control);
        }
    }

private:
    // Passes the runtime's events on to the walk's private handler. It refers to the walk by
    // address, so a Walk has to stay where it was constructed and must not be copied or moved.
    class Sink final : public host::EventSink {
    public:
        explicit Sink(Walk& walk) : walk_(walk) {}
        void on_event(const host::Event& event) override { walk_.on_event(event); }

    private:
        Walk& walk_;
    };

    /// The states that the model reaches, breadth first as it found them, each with the move
    /// that first led there.
    void plan() {
        order_ = states_.reached();
        // Holds the planned states and whether a step to each is known yet. A move to a state
        // outside this set is ignored.
        std::map<std::size_t, bool> reached;
        for (const std::size_t state : order_) reached[state] = false;
        if (order_.empty()) return;
        reached[order_.front()] = true;
        // The first move found to a state wins. If state 0 leads to 1 and 2, and 1 also leads to
        // 2, the step of 2 comes from 0, so its route is one gesture long instead of two.
        for (const std::size_t state : order_) {
            auto visit = [&](const content::Move& move, bool kept) {
                const std::optional<std::size_t> to = states_.after(state, move);
                if (!to) return;
                const auto found = reached.find(*to);
                if (found == reached.end() || found->second) return;
                found->second = true;
                steps_[*to] = Step{state, &move, kept};
            };
            // The moves are gathered first, so that the model is not asked for a move's target
            // from inside its own iteration.
            std::vector<std::pair<const content::Move*, bool>> moves;
            states_.for_each_move(state, [&](const content::Move& move, const content::KeptObject* object) {
                moves.emplace_back(&move, object != nullptr);
            });
            for (const auto& [move, kept] : moves) visit(*move, kept);
            // The back key is looked at after the taps and holds, so it becomes the step to a
            // state only when none of those already led there.
            if (const content::Move* back = states_.at(state).back) visit(*back, false);
        }
    }

    /// Why a control was never tapped: its screen, or the host's build of it, which destroys
    /// a second instance of a single-instance class with its object.
    [[nodiscard]] std::string why_never(const CoveredControl& control) {
        // The screen is found without a check for null, as each control in the report was added
        // under a screen of the same content.
        if (!items_.screen(control.screen)->reached) return "its screen is never reached";
        for (const std::size_t id : states_.contexts(control.screen)) {
            for (const content::Destroyed& destroyed : states_.at(id).built->destroyed) {
                // The control is affected when the destroyed object is itself or one of its
                // ancestors, that is, when the destroyed place is the beginning of the control's
                // place. With a destroyed place of depth 4 and a control of depth 6, the control's
                // first 4 parts are compared. The depths are compared first, so that `first` is
                // not asked for more parts than there are.
                if (control.place.depth() < destroyed.object.depth() ||
                    control.place.first(destroyed.object.depth()) != destroyed.object)
                    continue;
                return "destroyed as its screen is built: the component at " + destroyed.by.str() +
                       " is a second instance of the single-instance " + content::in_quotes(destroyed.class_name);
            }
        }
        // What remains when the screen was opened and the model shows no destroyed object above
        // the control.
        return "never on its screen when the walk was there";
    }

    void on_event(const host::Event& event) {
        if (trace_) trace_ << host::trace_line(event) << '\n';
        switch (event.kind) {
        case host::EventKind::Screen:
            // The count tells find() that its index of live controls is out of date, and check()
            // that kept objects may have changed.
            ++builds_;
            // Overwritten rather than collected: when the frames of one gesture open two screens,
            // the effect names the second. Links and missing screens are appended instead.
            outcome_.opens = std::string(event.text);
            // Set whenever the host opens the screen, also on the way to another state or at the
            // start of a run.
            if (CoveredScreen* screen = items_.screen(event.text)) screen->reached = true;
            break;
        case host::EventKind::Link: outcome_.links.emplace_back(event.text); break;
        case host::EventKind::MissingScreen: outcome_.missing.emplace_back(event.text); break;
        case host::EventKind::Quit: outcome_.quits = true; break;
        default: break;
        }
    }

    // The run: a new runtime from the start screen.

    void end_run() {
        // Nothing to end before the first run, so this may be called at any time.
        if (!runtime_) return;
        // The runtime's own frame count is lost with it, so it is added to the total first.
        report_.frames += runtime_->frame();
        runtime_.reset(); // before the stage that it builds from
        stage_.reset();
    }

    /// A new run that goes to the state by the moves that first led there; false when the
    /// app went elsewhere on the way.
    bool run_to(std::size_t state) {
        // The earlier runtime and stage must be gone before new ones take their places.
        end_run();
        ++report_.runs;
        // No run number: a golden trace of the walk changes only where the content does.
        trace_ << "0 run " << states_.at(state).screen;
        // The objects kept on arrival, before the screen itself is built. For a state of the
        // screen "shop" with two of them, "lamp" and "key", the line reads "0 run shop with lamp
        // key".
        const std::vector<const content::KeptObject*>& kept = states_.kept(states_.at(state).kept_before);
        for (std::size_t i = 0; i < kept.size(); ++i) trace_ << (i == 0 ? " with " : " ") << kept[i]->name;
        trace_ << '\n';
        // Counted by hand so that the index of controls left from the previous run, whose objects
        // are gone, cannot be taken for current.
        ++builds_;
        // The runtime is given the stage's address, so the stage has to be in place first.
        stage_.emplace(content_);
        runtime_.emplace(&*stage_);
        runtime_->keep_record(false);
        // Set before the start, so that the event of the start screen is seen and the screen
        // counts as reached.
        runtime_->set_sink(&sink_);
        outcome_ = Effect{};
        (void)runtime_->start(content_.start);
        // The model begins at the first state in the order. Callers pass states of that order, so
        // it is not empty here.
        at_ = order_.front();
        lost_ = false;
        // The steps are collected from the target back to the start and replayed in reverse. For
        // state 5 reached from 2, and 2 from the start, the route holds the steps of 5 and 2, and
        // the app performs that of 2 first.
        std::vector<const Step*> route;
        for (std::size_t s = state; s != order_.front();) {
            const Step& step = steps_.at(s);
            route.push_back(&step);
            s = step.from;
        }
        // The replay uses act() as the walk proper does, so gestures on the way are traced,
        // checked and recorded too. Repeated outcomes and links are dropped there.
        for (auto it = route.rbegin(); it != route.rend() && !lost_; ++it) {
            const content::Move& move = *(*it)->move;
            if (move.gesture == content::Gesture::Back) {
                act(Gesture::Back, nullptr);
            } else {
                // Looked up at each step, because the screen that the previous step opened has
                // live objects of its own.
                const std::optional<content::Control> control = find(move.object, (*it)->kept);
                if (!control) {
                    note("the control at " + items_.control(move.object)->place.str() + " was not on " +
                         std::string(runtime_->current_screen()) + " on the way to " +
                         std::string(states_.at(state).screen));
                    lost_ = true;
                    break;
                }
                act(move.gesture == content::Gesture::Tap ? Gesture::Tap : Gesture::Hold, &*control);
            }
        }
        // Both are needed: the app must agree with the model, and the model must have arrived at
        // the state asked for.
        return !lost_ && at_ == state;
    }

    /// Back on the state after a gesture: by its back key where the model says that leads
    /// there, else by a new run.
    bool return_to(std::size_t state) {
        // A run that has quit or gone astray cannot be continued, so it goes straight to a new
        // one.
        if (runtime_ && !lost_ && !runtime_->quit_requested()) {
            // A gesture that changed nothing, or that led back to the same state, costs no extra
            // run.
            if (at_ == state) return true;
            const content::Move* back = states_.at(at_).back;
            // An empty result of the model is unequal to any state, so a back key with no known
            // target is not tried. When a tap on a menu opened an information screen whose back
            // key returns to that same state, one gesture replaces a whole replay.
            if (back != nullptr && states_.after(at_, *back) == state) {
                act(Gesture::Back, nullptr);
                // If the app did not follow the model here, act() has set `lost_` and the new run
                // below repairs the position.
                if (!lost_ && at_ == state) return true;
            }
        }
        return run_to(state);
    }

    /// The live control that the object of the content made, kept or not. The controls are indexed once a
    /// build, so that walking a screen of many controls costs what its gestures do.
    [[nodiscard]] std::optional<content::Control> find(const content::ObjectSpec* spec, bool kept) {
        if (indexed_build_ != builds_) {
            controls_.clear();
            // One object of the content can be live twice, once kept from an earlier visit and
            // once built with the screen, hence a slot for each.
            for (const content::Control& control : stage_->controls(*runtime_))
                controls_[stage_->spec_of(control.object)][control.kept ? 1 : 0] = control;
            indexed_build_ = builds_;
        }
        const auto found = controls_.find(spec);
        if (found == controls_.end()) return std::nullopt;
        // The slot is empty when just the other instance is live. The caller gets a copy, which
        // stays usable when a gesture changes the screen and the index is built again.
        return found->second[kept ? 1 : 0];
    }

    void cover_state(std::size_t state) {
        // Without arrival nothing on this state is tried and it is not counted for its screen.
        if (!run_to(state)) return;
        CoveredScreen* screen = items_.screen(states_.at(state).screen);
        ++screen->states;
        // The controls as the state offers them: after a return the screen is built anew, so
        // each is found again by what made it.
        std::vector<std::pair<const content::ObjectSpec*, bool>> offered;
        for (const content::Control& control : stage_->controls(*runtime_))
            offered.emplace_back(stage_->spec_of(control.object), control.kept);
        // Three controls give six gestures, a tap and a hold each, and all of them begin from this
        // same state.
        for (const auto& [spec, kept] : offered) {
            for (const Gesture gesture : {Gesture::Tap, Gesture::Hold}) {
                // The return is made before a gesture instead of after it: for the first one there
                // is nothing to do, and no return is spent after the last.
                if (!return_to(state)) return;
                const std::optional<content::Control> control = find(spec, kept);
                if (!control) {
                    note("a control of " + std::string(screen->name) + " was not there again after a return");
                    return;
                }
                act(gesture, &*control);
            }
        }
        // The last hold may have left the screen, and the back key has to be pressed on this
        // state, not on the one it led to.
        if (!return_to(state)) return;
        act(Gesture::Back, nullptr);
    }

    // The gestures.

    /// Where the model says a gesture leads: none for a quit.
    [[nodiscard]] std::optional<std::size_t> expected_after(Gesture gesture, const content::ObjectSpec* spec, bool kept) {
        // Stays null when the model knows of no move for the gesture, and the app is then expected
        // to remain where it is.
        const content::Move* taken = nullptr;
        if (gesture == Gesture::Back) {
            taken = states_.at(at_).back;
            if (taken != nullptr && taken->reach == content::Reach::Quit) return std::nullopt;
        } else {
            // The index serves all gestures on one state and is rebuilt when the position changes.
            if (moves_of_ != at_) {
                // The first screen request of each gesture of each control: what the host carries out.
                moves_.clear();
                states_.for_each_move(at_, [&](const content::Move& move, const content::KeptObject* object) {
                    // A move that asks for no screen is left out, so a tap that just hands over a
                    // link is expected to stay.
                    if (move.reach != content::Reach::Screen) return;
                    // The slot is 2 for a kept object plus 1 for a hold: a tap on the screen's own
                    // object is 0, a hold on a kept one is 3. The lookup below must use the same
                    // sum.
                    const std::size_t slot = (object != nullptr ? 2U : 0U) + (move.gesture == content::Gesture::Hold ? 1U : 0U);
                    const content::Move*& first = moves_[move.object][slot];
                    // A new entry starts with four null pointers, so null means that no move has
                    // taken the slot yet.
                    if (first == nullptr) first = &move;
                });
                moves_of_ = at_;
            }
            const auto found = moves_.find(spec);
            if (found != moves_.end()) taken = found->second[(kept ? 2U : 0U) + (gesture == Gesture::Hold ? 1U : 0U)];
        }
        if (taken == nullptr) return at_;
        // A move whose target the model does not give also counts as staying.
        return states_.after(at_, *taken).value_or(at_);
    }

    void act(Gesture gesture, const content::Control* control) {
        // Input given now takes effect in the next frame, which is the number that the trace
        // shows.
        const std::uint64_t frame = runtime_->frame() + 1;
        // The spec and the report's entry are resolved before any frame runs, as the gesture may
        // destroy the live object.
        const content::ObjectSpec* spec = control != nullptr ? stage_->spec_of(control->object) : nullptr;
        CoveredControl* item = spec != nullptr ? items_.control(spec) : nullptr;
        host::detail::expect(gesture == Gesture::Back || item != nullptr, "cover: a control that the content did not make");
        if (trace_) { // a trace that nobody reads is not formatted
            switch (gesture) {
            case Gesture::Tap:
            case Gesture::Hold:
                trace_ << frame << (gesture == Gesture::Tap ? " tap " : " hold ") << content::escaped(control->name) << ' '
                       << item->place.str() << '\n';
                break;
            case Gesture::Back: trace_ << frame << " back\n"; break;
            }
        }
        // Asked before the gesture, while `at_` is still the state it is made in.
        const std::optional<std::size_t> expected = expected_after(gesture, spec, control != nullptr && control->kept);
        // Cleared right before the input, so that the events which follow belong to this gesture
        // alone.
        outcome_ = Effect{};
        switch (gesture) {
        case Gesture::Tap:
            // A tap gives its whole input, press, release and activation, ahead of a single frame.
            runtime_->press(control->object);
            runtime_->release(control->object);
            runtime_->activate(control->object);
            runtime_->run_frame(frame_time_);
            break;
        case Gesture::Hold:
            runtime_->press(control->object);
            // Stops early when the app asks to quit, as the remaining frames would have no
            // purpose.
            for (std::uint64_t i = 0; i < hold_frames_ && !runtime_->quit_requested(); ++i) runtime_->run_frame(frame_time_);
            // The finger is lifted with the next gesture's input; a control that a screen
            // change destroyed takes it as nothing.
            runtime_->release(control->object);
            break;
        case Gesture::Back:
            runtime_->release_key(navigation::back_key);
            runtime_->run_frame(frame_time_);
            break;
        }
        switch (gesture) {
        case Gesture::Tap:
        case Gesture::Hold:
            item->reached = true;
            add_once(gesture == Gesture::Tap ? item->tap : item->hold, outcome_);
            for (const std::string& link : outcome_.links) {
                // The same link from two controls is listed twice, while the same control handing
                // it over again, by a hold or in a later run, adds nothing.
                const bool known = std::any_of(report_.links.begin(), report_.links.end(), [&](const HandedLink& h) {
                    return h.link == link && h.control == item->place;
                });
                if (!known) report_.links.push_back(HandedLink{link, item->place});
            }
            break;
        // Recorded before the check, which moves `at_` on: the outcome belongs to the screen that
        // the key was pressed on.
        case Gesture::Back: add_once(items_.screen(states_.at(at_).screen)->back, outcome_); break;
        }
        check(expected, gesture, item);
    }

    /// Whether the app is where the model says the gesture leads, its kept objects included.
    void check(std::optional<std::size_t> expected, Gesture gesture, const CoveredControl* item) {
        // Taken before `at_` moves, since the notes below name the screen that the gesture was
        // made on.
        const std::string_view from = states_.at(at_).screen;
        // Said only in a note, which is rare.
        auto what = [&] {
            return gesture == Gesture::Back ? "the back key on " + std::string(from)
                                            : std::string(gesture == Gesture::Tap ? "a tap" : "a hold") + " of " +
                                                  item->place.str();
        };
        if (!expected) {
            if (!runtime_->quit_requested()) note(what() + " was to quit, and the app did not");
            lost_ = true; // the run is over either way
            return;
        }
        const std::size_t before = at_;
        // From here on the position is the one the model expects. Where the app disagrees, `lost_`
        // is set, and callers then start a new run instead of relying on it.
        at_ = *expected;
        const content::ScreenState& state = states_.at(at_);
        if (runtime_->quit_requested()) {
            note(what() + " quit the app, where " + std::string(state.screen) + " was to open");
            lost_ = true;
            return;
        }
        if (runtime_->current_screen() != state.screen) {
            note(what() + " opened " + std::string(runtime_->current_screen()) + ", where " + std::string(state.screen) +
                 " was to open");
            lost_ = true;
            return;
        }
        // Objects are kept only as a screen is built.
        if (checked_build_ == builds_) {
            if (at_ == before) return;
            note(what() + " opened no screen, where " + std::string(state.screen) + " was to open");
            lost_ = true;
            return;
        }
        checked_build_ = builds_;
        std::vector<const content::ObjectSpec*> kept;
        // The kept objects are compared one by one, so their order among the top-level objects has
        // to match the model's too.
        for (const host::ObjectId object : runtime_->top_level_objects()) {
            if (runtime_->object(object)->kept()) kept.push_back(stage_->spec_of(object));
        }
        const std::vector<const content::KeptObject*>& model_kept = states_.kept(state.kept_after);
        bool same = kept.size() == model_kept.size();
        for (std::size_t i = 0; same && i < kept.size(); ++i) {
            // A kept object that is not among the report's controls counts as a difference.
            const CoveredControl* control = items_.control(kept[i]);
            same = control != nullptr ? control->place == model_kept[i]->path : false;
        }
        if (!same) {
            // The two counts can be equal here, when the objects or their order differ rather than
            // their number.
            note(what() + " left " + std::to_string(kept.size()) + " kept objects, where the model keeps " +
                 std::to_string(model_kept.size()));
            lost_ = true;
        }
    }

    void note(std::string text) {
        // Further notes are dropped silently. The result is unaffected, since one note already
        // keeps all_reached() from being true.
        if (report_.notes.size() < max_notes) report_.notes.push_back(std::move(text));
    }

    static constexpr std::size_t max_notes = 100;

    const content::Content& content_;
    content::ScreenStates states_;
    float frame_time_;
    std::ostream& trace_;
    CoverReport& report_;
    Items items_;
    Sink sink_;
    std::uint64_t hold_frames_ = 0;
    std::vector<std::size_t> order_;
    std::map<std::size_t, Step> steps_;
    // Members are destroyed in reverse order, so the runtime goes before the stage even when an
    // exception ends the walk without end_run().
    std::optional<content::Stage> stage_;
    std::optional<host::Runtime> runtime_; // reset before the stage
    std::uint64_t builds_ = 0;        ///< screens built, in all runs
    // Starts at the largest value, which the count of builds does not have at first, so the first
    // lookup builds the index.
    std::uint64_t indexed_build_ = ~std::uint64_t{0};
    std::uint64_t checked_build_ = ~std::uint64_t{0};
    std::unordered_map<const content::ObjectSpec*, std::array<std::optional<content::Control>, 2>> controls_; ///< own, kept
    std::size_t moves_of_ = ~std::size_t{0}; ///< the state whose moves are indexed
    /// By control: its first screen request of a tap, of a hold, then the same on a kept object.
    std::unordered_map<const content::ObjectSpec*, std::array<const content::Move*, 4>> moves_;
    std::size_t at_ = 0;  ///< the state that the app is in, as the model says
    bool lost_ = false;   ///< the app went elsewhere than the model says: the run is of no more use
    Effect outcome_;     ///< what the events of the gesture that runs did
};

// [SECTION] Table

std::string joined(const std::vector<Effect>& outcomes) {
    // An effect's text is not empty even when nothing happened, so an empty `text` means the first
    // outcome. Two outcomes read "opens info | nothing".
    std::string text;
    for (const Effect& outcome : outcomes) text += (text.empty() ? "" : " | ") + outcome.str();
    return text;
}

// A count of 1 gives "1 run", while 0 and 2 give "0 runs" and "2 runs".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

/// Rows of columns, each padded to its widest cell but the last.
class Columns {
public:
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void write(std::ostream& out, std::string_view indent = "") const {
        std::vector<std::size_t> widths;
        for (const auto& row : rows_) {
            // Rows may differ in length; a column that first appears in a later row starts at
            // width 0.
            if (widths.size() < row.size()) widths.resize(row.size(), 0);
            for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
        }
        for (const auto& row : rows_) {
            std::string line(indent);
            for (std::size_t i = 0; i < row.size(); ++i) {
                line += row[i];
                // The gap is two spaces after the widest cell: in a column of width 7, a cell of 4
                // characters is followed by 5. Padding before empty last cells is then trimmed
                // from the end of the line.
                if (i + 1 < row.size()) line.append(widths[i] - row[i].size() + 2, ' ');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out << line << '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

// [SECTION] JSON

nlohmann::ordered_json outcome_json(const Effect& outcome) {
    // Made an object explicitly, so that a gesture without effect is written as {} and not as
    // null.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (!outcome.opens.empty()) json["opens"] = outcome.opens;
    if (!outcome.links.empty()) json["links"] = outcome.links;
    if (!outcome.missing.empty()) json["missing"] = outcome.missing;
    if (outcome.quits) json["quits"] = true;
    return json;
}

nlohmann::ordered_json outcomes_json(const std::vector<Effect>& outcomes) {
    // An explicit array, so that an empty list of outcomes is written as [] and not as null.
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (const Effect& outcome : outcomes) json.push_back(outcome_json(outcome));
    return json;
}

} // namespace

void write_table(const CoverReport& report, std::ostream& out) {
    Columns table;
    table.add({"PLACE", "KIND", "NAME", "REACHED", "TAP", "HOLD", "BACK"});
    // Runs once through all controls across the screens, which works because the report holds them
    // in the same order as the screens. A control placed out of that order would stop the cursor
    // and lose the rows after it.
    std::size_t next_control = 0;
    for (const CoveredScreen& screen : report.screens) {
        table.add({screen.place.str(), "screen", std::string(screen.name), screen.reached ? "yes" : "never", "", "",
                   joined(screen.back)});
        for (; next_control < report.controls.size() && report.controls[next_control].screen == screen.name; ++next_control) {
            const CoveredControl& control = report.controls[next_control];
            table.add({control.place.str(), "control", std::string(control.name), control.reached ? "yes" : "never",
                       joined(control.tap), joined(control.hold), ""});
        }
    }
    table.write(out);
    out << '\n'
        << "Reached " << report.screens_reached() << " of " << counted(report.screens.size(), "screen", "screens") << " and "
        << report.controls_reached() << " of " << counted(report.controls.size(), "control", "controls") << " from "
        << report.start << ", in " << counted(report.runs, "run", "runs") << " of "
        << counted(report.frames, "frame", "frames") << " over " << counted(report.states, "screen state", "screen states")
        << "; " << counted(report.links.size(), "link", "links") << " handed over.\n";
    // With 4 of 5 screens and 18 of 20 controls reached this is 1 + 2 = 3. The reached counts are
    // at most the totals, so the unsigned subtraction does not wrap.
    const std::size_t never =
        report.screens.size() - report.screens_reached() + report.controls.size() - report.controls_reached();
    if (never > 0) {
        out << "Never reached:\n";
        Columns missed;
        for (const CoveredScreen& screen : report.screens) {
            if (!screen.reached) {
                // Screens share one reason, worked out here, while each control carries the reason
                // that the walk found for it.
                missed.add({screen.place.str(), "screen", std::string(screen.name),
                            "no tap, hold or back key leads here from " + report.start});
            }
        }
        for (const CoveredControl& control : report.controls) {
            if (!control.reached) missed.add({control.place.str(), "control", std::string(control.name), control.never});
        }
        missed.write(out, "  ");
    }
    // Notes are printed even when everything was reached, as they alone can make the walk
    // incomplete.
    for (const std::string& note : report.notes) out << "Note: " << note << '\n';
}

void write_json(const CoverReport& report, std::ostream& out) {
    nlohmann::ordered_json json;
    json["start"] = report.start;
    json["complete"] = report.complete;
    json["runs"] = report.runs;
    json["frames"] = report.frames;
    json["states"] = report.states;
    // The library turns a list of pairs that begin with a string into an object, so this becomes
    // an object with the keys "screens" and "controls".
    json["reached"] = {{"screens", report.screens_reached()}, {"controls", report.controls_reached()}};
    json["total"] = {{"screens", report.screens.size()}, {"controls", report.controls.size()}};
    // An ordered object keeps its entries in a vector, so adding a key can move the earlier ones.
    // This reference, like those to the controls and links below, must be done with before the
    // next key is added.
    nlohmann::ordered_json& screens = json["screens"] = nlohmann::ordered_json::array();
    for (const CoveredScreen& screen : report.screens) {
        screens.push_back({{"name", screen.name},
                           {"place", screen.place.str()},
                           {"reached", screen.reached},
                           {"states", screen.states},
                           {"back", outcomes_json(screen.back)}});
    }
    nlohmann::ordered_json& controls = json["controls"] = nlohmann::ordered_json::array();
    for (const CoveredControl& control : report.controls) {
        // The reference is good for this pass of the loop; the next element may move the array's
        // storage.
        nlohmann::ordered_json& item = controls.emplace_back();
        item["screen"] = control.screen;
        item["name"] = control.name;
        item["place"] = control.place.str();
        item["reached"] = control.reached;
        item["tap"] = outcomes_json(control.tap);
        item["hold"] = outcomes_json(control.hold);
        if (!control.reached) item["never"] = control.never;
    }
    nlohmann::ordered_json& links = json["links"] = nlohmann::ordered_json::array();
    for (const HandedLink& link : report.links) links.push_back({{"link", link.link}, {"control", link.control.str()}});
    json["notes"] = report.notes;
    // Names and links are the content's own bytes: a byte that is no UTF-8 is replaced, not thrown.
    out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

CoverReport cover(const content::Content& content, float frame_time, std::ostream& trace) {
    CoverReport report;
    // The walk is a temporary that writes into `report` by reference and is gone after this
    // statement. What the report keeps beyond it are its own values and views of the content.
    Walk(content, frame_time, trace, report).run();
    return report;
}

} // namespace app::play
