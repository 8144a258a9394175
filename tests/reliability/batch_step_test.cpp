// Held loaders side by side are stepped by their class's own loop: random frame times and random
// presses, releases and resets (and frames that press every loader, for long runs), on loaders
// made in step order or a little out of it, frame after frame, leave every loader's float32
// timer, its held flag and the order of firings bit for bit what the loaders stepped one at a
// time give, and what the hold step's own rule gives.
#include <bit>
#include <cstdint>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/class_registry.hpp"
#include "host/runtime.hpp"
#include "navigation/classes.hpp"
#include "navigation/hold_timers.hpp"
#include "navigation/loaders.hpp"
#include "tests/reliability/property.hpp"
#include "tests/support/fixture.hpp"

namespace screens_reliability {
namespace {

using host::ObjectId;
using host::Runtime;
using navigation::ScreenId;

// Which loader fired, in which frame.
struct Firing {
    std::uint64_t frame = 0;
    std::size_t loader = 0;
    friend bool operator==(const Firing&, const Firing&) = default;
};
using Firings = std::vector<Firing>;

// The listener of one loader's onLongClick: notes the firing.
class Recorder final : public host::Component {
public:
    Recorder(Firings& firings, std::size_t loader) : firings_(firings), loader_(loader) {}
    void hit() { firings_.push_back({host().frame(), loader_}); }

private:
    Firings& firings_;
    std::size_t loader_;
};

// Binds a listener to the loader's onLongClick, as content does.
void on_long_click(Runtime& runtime, host::ComponentId loader, host::Listener listener) {
    host::Component& component = *runtime.get(loader);
    component.class_info()->long_click(component)->add(listener);
}

// Adds a recorder for the loader, as the `index`th, beside it on its object.
void record_firings(Runtime& runtime, host::ComponentId loader, Firings& firings, std::size_t index) {
    const auto recorder = runtime.add_component(runtime.get(loader)->object(), std::make_unique<Recorder>(firings, index));
    on_long_click(runtime, loader, screens_test::listener<&Recorder::hit>(host::Ref<Recorder>{recorder}));
}

// A component that steps every frame and does nothing: between two loaders, it splits a run.
class Spacer final : public host::Component {
public:
    void step() override {}
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
};

// The loader classes of a screen: the family's class as content makes it (one batch class, under
// several names), a generated class of that family made as itself, the single-instance
// Loader_ltr_02 (a batch class of its own), or a spacer.
enum class Kind : unsigned char { Family, FamilyOther, Named, Single, Spacer };

struct Input {
    enum : unsigned char { Press, Release, Reset } what;
    std::size_t loader;
};
struct Frame {
    float frame_time;
    std::vector<Input> inputs;
    bool press_all = false; // every loader pressed, before the inputs: long runs of held loaders
};

// A screen of the loaders of `kinds` in order, with a spacer after each loader when `one_by_one`,
// so that no two loaders of a class stand side by side and each steps with its own step(). The
// loaders are made in the order `made` (indices into the loaders, each once), after all the
// objects: loaders made out of their step order hold their places in the loaders' table out of
// that order too, which no run may take for side by side.
class Screen {
public:
    Screen(const std::vector<Kind>& kinds, bool one_by_one, const std::vector<std::size_t>& made = {}) {
        std::vector<Kind> loader_kinds;
        for (const Kind kind : kinds) {
            const ObjectId object = runtime_.create_object("c");
            if (kind == Kind::Spacer) {
                runtime_.add_component<Spacer>(object);
                continue;
            }
            controls_.push_back(object);
            loader_kinds.push_back(kind);
            if (one_by_one) runtime_.add_component<Spacer>(runtime_.create_object("spacer"));
        }
        loaders_.resize(controls_.size());
        std::vector<std::size_t> order = made;
        if (order.empty()) {
            for (std::size_t i = 0; i < controls_.size(); ++i) order.push_back(i);
        }
        for (const std::size_t i : order) {
            const ObjectId object = controls_[i];
            host::ComponentId& loader = loaders_[i];
            switch (loader_kinds[i]) {
            case Kind::Family: loader = runtime_.add_component(object, navigation::loader_class(ScreenId::ltr_01_00_00)); break;
            case Kind::FamilyOther: loader = runtime_.add_component(object, navigation::loader_class(ScreenId::ltr_05)); break;
            case Kind::Named: loader = runtime_.add_component<navigation::Loader_ltr_01>(object).id; break;
            default: loader = runtime_.add_component<navigation::Loader_ltr_02>(object).id; break;
            }
            record_firings(runtime_, loader, firings_, i);
        }
    }

    void run(const Frame& frame) {
        if (frame.press_all) {
            for (const ObjectId control : controls_) runtime_.press(control);
        }
        for (const Input& input : frame.inputs) {
            const ObjectId control = controls_[input.loader % controls_.size()];
            if (input.what == Input::Press) runtime_.press(control);
            if (input.what == Input::Release) runtime_.release(control);
            if (input.what == Input::Reset) runtime_.reset(control);
        }
        runtime_.run_frame(frame.frame_time);
    }

    [[nodiscard]] std::size_t loaders() const noexcept { return loaders_.size(); }
    [[nodiscard]] host::HoldState state(std::size_t i) const { return host::hold_state(*runtime_.get(loaders_[i])); }
    [[nodiscard]] const Firings& firings() const noexcept { return firings_; }

private:
    Runtime runtime_;
    Firings firings_;
    std::vector<ObjectId> controls_;
    std::vector<host::ComponentId> loaders_;
};

// The hold step's rule, loader by loader: a press holds, a release or reset clears, and each
// frame every held loader adds the frame time in float32 and fires at 0.5 or more.
class Rule {
public:
    explicit Rule(std::size_t loaders) : held_(loaders, false), sums_(loaders, 0.0F) {}
    void run(const Frame& frame, std::uint64_t number) {
        if (frame.press_all) held_.assign(held_.size(), true);
        for (const Input& input : frame.inputs) {
            const std::size_t i = input.loader % held_.size();
            held_[i] = input.what == Input::Press;
            if (!held_[i]) sums_[i] = 0.0F;
        }
        for (std::size_t i = 0; i < held_.size(); ++i) {
            if (!held_[i]) continue;
            sums_[i] += frame.frame_time;
            if (sums_[i] < 0.5F) continue;
            firings_.push_back({number, i});
            held_[i] = false;
            sums_[i] = 0.0F;
        }
    }
    [[nodiscard]] bool held(std::size_t i) const { return held_[i]; }
    [[nodiscard]] float sum(std::size_t i) const { return sums_[i]; }
    [[nodiscard]] const Firings& firings() const noexcept { return firings_; }

private:
    std::vector<bool> held_;
    std::vector<float> sums_;
    Firings firings_;
};

// Frame times as front ends give them, and others: exact binary fractions, the usual rates in
// float32, none, a whole hold in one frame, tiny ones, and any in [0, 0.6).
rc::Gen<float> frame_times() {
    return rc::gen::oneOf(rc::gen::element(0.125F, 1.0F / 60.0F, 1.0F / 120.0F, 1.0F / 30.0F, 1.0F / 144.0F, 0.0F, 0.5F,
                                           0.75F, 1.0e-7F, 0x1p-24F),
                          rc::gen::map(rc::gen::inRange(0, 600000), [](int n) { return static_cast<float>(n) / 1.0e6F; }));
}

// rapidcheck scales a range by the size it generates at: the generators of a frame's parts run
// at full size (see TimersHeldFlagsAndFiringsAreThoseOfTheLoadersOneByOne), so that releases
// and resets come as often as their weights say, and frame times reach 0.6.
rc::Gen<Input> inputs() {
    return rc::gen::apply(
        [](int what, std::size_t loader) {
            return Input{what < 6 ? Input::Press : what < 9 ? Input::Release : Input::Reset, loader};
        },
        rc::gen::inRange(0, 10), rc::gen::inRange<std::size_t>(0, 1000));
}

rc::Gen<std::vector<Kind>> screens() {
    // Mostly the family's class, so that runs are long; at most one single-instance loader,
    // since a second would destroy itself.
    const auto kind = rc::gen::weightedElement<Kind>(
        {{12, Kind::Family}, {4, Kind::FamilyOther}, {3, Kind::Named}, {1, Kind::Spacer}});
    return rc::gen::apply(
        [](std::vector<Kind> kinds, std::size_t single) {
            kinds.push_back(Kind::Family);
            if (single % 3 != 0) kinds.insert(kinds.begin() + static_cast<std::ptrdiff_t>(single % kinds.size()), Kind::Single);
            return kinds;
        },
        rc::gen::container<std::vector<Kind>>(kind), rc::gen::inRange<std::size_t>(0, 1000));
}

TEST(BatchStep, TimersHeldFlagsAndFiringsAreThoseOfTheLoadersOneByOne) {
    const auto frames = rc::gen::container<std::vector<Frame>>(rc::gen::apply(
        [](float dt, std::vector<Input> given, int all) { return Frame{dt, std::move(given), all == 0}; },
        rc::gen::resize(100, frame_times()),
        rc::gen::resize(8, rc::gen::container<std::vector<Input>>(rc::gen::resize(100, inputs()))),
        rc::gen::resize(100, rc::gen::inRange(0, 8))));
    check_property("batch step", 400, 60, [&] {
        const std::vector<Kind> kinds = *screens();
        const std::vector<Frame> run = *frames;
        // Mostly in step order, with a few loaders made out of it.
        const auto swaps = *rc::gen::resize(4, rc::gen::container<std::vector<std::pair<std::size_t, std::size_t>>>(
                                                   rc::gen::pair(rc::gen::inRange<std::size_t>(0, 1000),
                                                                 rc::gen::inRange<std::size_t>(0, 1000))));
        std::vector<std::size_t> made;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] != Kind::Spacer) made.push_back(made.size());
        }
        for (const auto& [a, b] : swaps) std::swap(made[a % made.size()], made[b % made.size()]);
        Screen batched(kinds, false, made);
        Screen one_by_one(kinds, true);
        Rule rule(batched.loaders());
        RC_ASSERT(one_by_one.loaders() == batched.loaders());
        for (std::size_t f = 0; f < run.size(); ++f) {
            batched.run(run[f]);
            one_by_one.run(run[f]);
            rule.run(run[f], f + 1);
            for (std::size_t i = 0; i < batched.loaders(); ++i) {
                const host::HoldState a = batched.state(i);
                const host::HoldState b = one_by_one.state(i);
                RC_ASSERT(a.held == b.held);
                RC_ASSERT(std::bit_cast<std::uint32_t>(a.held_time) == std::bit_cast<std::uint32_t>(b.held_time));
                RC_ASSERT(a.held == rule.held(i));
                RC_ASSERT(std::bit_cast<std::uint32_t>(a.held_time) == std::bit_cast<std::uint32_t>(rule.sum(i)));
            }
            RC_ASSERT(batched.firings() == one_by_one.firings());
            RC_ASSERT(batched.firings() == rule.firings());
        }
    });
}

// More loaders than one block of the loaders' table holds, held from one frame on, some let go
// and pressed again: a run ends where a block does, and each loader's timer and the firings are
// those of the hold rule, frame after frame.
TEST(BatchStep, HeldLoadersBeyondOneBlockOfTheTableAreThoseOfTheRule) {
    const std::size_t count = 2 * navigation::detail::HoldTimers::per_block + 300;
    Screen screen(std::vector<Kind>(count, Kind::Family), false);
    Rule rule(count);
    std::vector<Frame> frames(1, Frame{0.1F, {}});
    for (std::size_t i = 0; i < count; ++i) frames[0].inputs.push_back({Input::Press, i});
    for (const float dt : {0.2F, 0.15F, 0.05F, 0.125F, 0.3F, 0.25F}) frames.push_back(Frame{dt, {}});
    for (const std::size_t i : {std::size_t{5}, count / 2, count - 1}) {
        frames[2].inputs.push_back({Input::Release, i});
        frames[3].inputs.push_back({Input::Press, i});
    }
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        screen.run(frames[f]);
        rule.run(frames[f], f + 1);
        for (std::size_t i = 0; i < count; ++i) {
            const host::HoldState state = screen.state(i);
            if (state.held == rule.held(i) && std::bit_cast<std::uint32_t>(state.held_time) == std::bit_cast<std::uint32_t>(rule.sum(i))) continue;
            ADD_FAILURE() << "loader " << i << ": held " << state.held << " for " << state.held_time << ", the rule "
                          << rule.held(i) << " for " << rule.sum(i);
        }
        EXPECT_EQ(screen.firings(), rule.firings());
    }
    EXPECT_FALSE(rule.firings().empty());
}

// A loader that fires in the middle of a run, and whose listener destroys a later loader of the
// run and holds one before it and one after it (as a press would, with wake): the later one held
// steps in this frame, the earlier one from the next, the destroyed one never again.
TEST(BatchStep, AFiringThatChangesTheRunActsAsItWouldOneByOne) {
    Runtime runtime;
    Firings firings;
    std::vector<ObjectId> controls;
    std::vector<host::ComponentId> loaders;
    for (std::size_t i = 0; i < 6; ++i) {
        controls.push_back(runtime.create_object("c"));
        loaders.push_back(runtime.add_component(controls.back(), navigation::loader_class(ScreenId::ltr_01_00_00)));
        record_firings(runtime, loaders.back(), firings, i);
    }
    // Loader 2's listener, after its recorder: destroys 3, holds 1 and 4.
    class Meddler final : public host::Component {
    public:
        Meddler(ObjectId doomed, host::ComponentId before, host::ComponentId after)
            : doomed_(doomed), before_(before), after_(after) {}
        void act() {
            host().destroy_object(doomed_);
            for (const host::ComponentId id : {before_, after_}) {
                host::Component& loader = *host().get(id);
                loader.on_pointer_down({});
                host().wake(loader);
            }
        }

    private:
        ObjectId doomed_;
        host::ComponentId before_;
        host::ComponentId after_;
    };
    const auto meddler = runtime.add_component(runtime.create_object("meddler"),
                                               std::make_unique<Meddler>(controls[3], loaders[1], loaders[4]));
    on_long_click(runtime, loaders[2], screens_test::listener<&Meddler::act>(host::Ref<Meddler>{meddler}));
    const auto held_time = [&](std::size_t i) { return host::hold_state(*runtime.get(loaders[i])).held_time; };

    runtime.press(controls[2]);
    runtime.run_frame(0.25F);
    for (const std::size_t i : {0U, 3U, 5U}) runtime.press(controls[i]);
    runtime.run_frame(0.25F);
    EXPECT_EQ(firings, (Firings{{2, 2}}));
    EXPECT_FALSE(runtime.is_live(loaders[3]));
    const float expected_after_2[] = {0.25F, 0.0F, 0.0F, 0.0F, 0.25F, 0.25F};
    for (const std::size_t i : {0U, 1U, 2U, 4U, 5U}) {
        SCOPED_TRACE("loader " + std::to_string(i));
        EXPECT_EQ(held_time(i), expected_after_2[i]);
    }
    EXPECT_TRUE(host::hold_state(*runtime.get(loaders[1])).held);
    runtime.run_frame(0.25F);
    EXPECT_EQ(firings, (Firings{{2, 2}, {3, 0}, {3, 4}, {3, 5}}));
    EXPECT_EQ(held_time(1), 0.25F);
    runtime.run_frame(0.25F);
    EXPECT_EQ(firings, (Firings{{2, 2}, {3, 0}, {3, 4}, {3, 5}, {4, 1}}));
}

// Presses given last first, many at once, and a release among them: the loaders step and fire in
// step order all the same.
TEST(BatchStep, PressesInAnyOrderStepInStepOrder) {
    Runtime runtime;
    Firings firings;
    std::vector<ObjectId> controls;
    for (std::size_t i = 0; i < 50; ++i) {
        controls.push_back(runtime.create_object("c"));
        record_firings(runtime, runtime.add_component(controls.back(), navigation::loader_class(ScreenId::ltr_01_00_00)),
                       firings, i);
    }
    for (std::size_t i = controls.size(); i-- > 0;) runtime.press(controls[i]);
    runtime.release(controls[7]);
    runtime.run_frame(0.5F);
    Firings expected;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (i != 7) expected.push_back({1, i});
    }
    EXPECT_EQ(firings, expected);
}

} // namespace
} // namespace screens_reliability
