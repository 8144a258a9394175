// The model of what the host makes of content (kept objects, objects destroyed as their
// screen is built), replayed on the host itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/checker.hpp"
#include "content/default_content.hpp"
#include "content/graph.hpp"
#include "content/reader.hpp"
#include "content/screen_states.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "navigation/loader_bases.hpp"

namespace {

// Walks breadth first through the states that content::ScreenStates predicts and checks each
// against the real host. A Host joins a Stage and a Runtime over one Content; perform turns a
// model move into presses, key releases and frames, and the accessors report what came of it. The
// queue keeps, for each state, the moves that led to it, so a new Host can be brought there by
// replaying them. controls_of flattens a model state into the same name and kept pairs that
// Host::controls returns, so the two lists compare directly, order included.
const std::string kept_fixtures = std::string(CONTENT_FIXTURES) + "/kept/";

content::Content read(const std::string& name) {
    content::ReadResult result = content::read_content_file(kept_fixtures + name);
    EXPECT_TRUE(result.content.has_value()) << name;
    // EXPECT_TRUE records a failure without leaving the function, so a file that did not read
    // still needs a return value: an empty Content.
    return result.content ? std::move(*result.content) : content::Content{};
}

/// The real host over the content, driven the way the front ends drive it.
class Host {
public:
    explicit Host(const content::Content& content) : stage_(content), runtime_(&stage_) {
        (void)runtime_.start(content.start);
    }

    /// Carries out a move of the model's; false when its control is not on the screen.
    bool perform(const content::Move& move) {
        // Back needs no control on the screen. The key release is input like a press, so it takes
        // a frame to be delivered.
        if (move.gesture == content::Gesture::Back) {
            runtime_.release_key(navigation::back_key);
            runtime_.run_frame(frame_time);
            return true;
        }
        const host::ObjectId* control = nullptr;
        const std::vector<content::Control> controls = stage_.controls(runtime_);
        for (const content::Control& c : controls) {
            // The model names an object by its spec, the host by an id, and stage_ maps one to the
            // other. The loop does not stop at a match, so with several controls of one spec the
            // last is used.
            if (stage_.spec_of(c.object) == move.object) control = &c.object;
        }
        if (control == nullptr) return false;
        const host::ObjectId object = *control;
        // Tap and hold both begin with the press. A tap adds the release and the activation before
        // its single frame, so all three arrive together; a hold leaves the control pressed while
        // time passes.
        runtime_.press(object);
        if (move.gesture == content::Gesture::Tap) {
            runtime_.release(object);
            runtime_.activate(object);
            runtime_.run_frame(frame_time);
            return true;
        }
        // 30 steps of 1/60 s sum to half a second in float32.
        const std::string screen(runtime_.current_screen());
        const std::size_t events = runtime_.record().size();
        // Ends at the first new event in the record, so no further frames run after the hold has
        // had an effect. The cap of 30 frames ends it when nothing is recorded.
        for (int i = 0; i < 30 && runtime_.record().size() == events; ++i) runtime_.run_frame(frame_time);
        // The hold may have destroyed the control along with its screen, so the id is looked up
        // again before the release.
        if (runtime_.object(object) != nullptr) runtime_.release(object);
        return true;
    }

    [[nodiscard]] std::string screen() const { return std::string(runtime_.current_screen()); }
    [[nodiscard]] bool quit() const { return runtime_.quit_requested(); }
    // Takes an earlier result of events() and searches from that index on, so a link opened while
    // the path was replayed does not count for the move under test. The record must not have been
    // cleared in between.
    [[nodiscard]] bool linked_since(std::size_t events) const {
        return std::any_of(runtime_.record().begin() + static_cast<std::ptrdiff_t>(events), runtime_.record().end(),
                           [](const host::Event& e) { return e.kind == host::EventKind::Link; });
    }
    [[nodiscard]] std::size_t events() const { return runtime_.record().size(); }
    [[nodiscard]] std::vector<std::pair<std::string, bool>> controls() const {
        std::vector<std::pair<std::string, bool>> found;
        for (const content::Control& c : stage_.controls(runtime_)) found.emplace_back(std::string(c.name), c.kept);
        return found;
    }

private:
    static constexpr float frame_time = 1.0F / 60.0F;
    // Declared before runtime_, which is constructed with its address: members are built in this
    // order and destroyed in reverse, so the stage outlives the runtime.
    content::Stage stage_;
    host::Runtime runtime_;
};

/// The controls that the model says a state shows, kept ones first.
std::vector<std::pair<std::string, bool>> controls_of(content::ScreenStates& states, std::size_t id) {
    std::vector<std::pair<std::string, bool>> found;
    const content::ScreenState& state = states.at(id);
    // The trees are visited with the kept objects as they stand after the state is entered. A null
    // kept pointer marks a tree that belongs to no kept object, which gives the false in the pair.
    state.for_each_tree(states.kept(state.kept_after), [&](const content::TreeMoves& tree, const content::KeptObject* kept) {
        for (const content::TreeMoves::Control& c : tree.controls) found.emplace_back(std::string(c.name), kept != nullptr);
    });
    return found;
}

// Every state that the model reaches is replayed on the host from the start screen, by the
// moves that led there; then each of its moves and its back key is carried out once and must
// do what the model says.
TEST(ScreenStates, EveryReachedStateAndMoveIsWhatTheHostDoes) {
    std::deque<content::Content> contents;
    for (const char* name : {"back.json", "exit.json", "destroyed.json", "clash.json", "detach.json"}) contents.push_back(read(name));
    contents.push_back(content::default_content());
    for (const content::Content& c : contents) {
        SCOPED_TRACE(c.screens.size() > 10 ? "the built-in content" : c.screens.begin()->first + " ...");
        content::ScreenStates states(c);
        // Each entry is a state id and the moves from the start screen that reach it; the start
        // state has an empty path.
        std::vector<std::pair<std::size_t, std::vector<content::Move>>> queue{{states.state(c.start), {}}};
        std::set<std::size_t> seen;
        // True the first time an id is seen, so a state is queued once however many moves lead to
        // it.
        auto mark = [&](std::size_t id) { return seen.insert(id).second; };
        mark(queue.front().first);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            // A copy, not a reference: emplace_back below may reallocate the queue while this
            // entry is still in use.
            const auto [id, path] = queue[i];
            const content::ScreenState& state = states.at(id);
            std::vector<content::Move> moves;
            states.for_each_move(id, [&](const content::Move& m, const content::KeptObject*) { moves.push_back(m); });
            moves.push_back(state.back != nullptr ? *state.back
                                                  : content::Move{content::Gesture::Back, content::Reach::Screen, {}, {}, {}, nullptr});
            // Runs once more than there are moves: with 3 moves, passes 0 to 2 try one each and
            // pass 3 compares the controls. Every pass builds its own Host, because a move changes
            // the host for whatever follows.
            for (std::size_t m = 0; m <= moves.size(); ++m) {
                Host host(c);
                for (const content::Move& step : path) ASSERT_TRUE(host.perform(step));
                ASSERT_EQ(host.screen(), state.screen);
                if (m == moves.size()) {
                    EXPECT_EQ(host.controls(), controls_of(states, id)) << state.screen;
                    continue;
                }
                const content::Move& move = moves[m];
                SCOPED_TRACE(std::string(state.screen) + ": " + move.path.str());
                const std::size_t events = host.events();
                ASSERT_TRUE(host.perform(move)) << "the control is not on the screen";
                const bool is_back = move.gesture == content::Gesture::Back;
                switch (move.reach) {
                case content::Reach::Quit: EXPECT_TRUE(host.quit()); break;
                case content::Reach::Link: EXPECT_TRUE(host.linked_since(events)); break;
                case content::Reach::Screen: {
                    EXPECT_FALSE(host.quit());
                    // A move whose target is empty or names no screen of the content opens
                    // nothing: the host must keep its screen, and there is no state to queue.
                    const bool opens = !move.target.empty() && c.screens.contains(move.target);
                    EXPECT_EQ(host.screen(), opens ? std::string(move.target) : std::string(state.screen));
                    if (!opens || (is_back && !state.back)) break;
                    const std::size_t to = *states.after(id, move);
                    // The queue is first in, first out, so the path already stored for a known
                    // state is no longer than this one.
                    if (!mark(to)) break;
                    std::vector<content::Move> longer = path;
                    longer.push_back(move);
                    queue.emplace_back(to, std::move(longer));
                    break;
                }
                }
            }
        }
        // The walk and the model must agree on the number of states; one that the model reached
        // but no move here led to would make the counts differ.
        EXPECT_EQ(queue.size(), states.reached().size());
    }
}

} // namespace
