// Steady-state frames, pointer and key input, holds, back keys and Load_ calls allocate nothing.
//
// This binary replaces the global operator new and delete with counting versions. A scripted
// run goes once to warm up (interned texts, vector capacities), then again while counting;
// only the fixture's own building of screen objects is left out of the count.
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/runtime.hpp"
#include "links/link_loaders.hpp"
#include "navigation/loaders.hpp"
#include "tests/support/fixture.hpp"

// [SECTION] Counting allocator

namespace {

// Counts heap allocations through replaced global new and delete operators, then checks that a
// scripted run of the navigation runtime makes none. While `counting` is true, each request to the
// helpers below adds one to `allocations`. Script builds three screens and drives them through
// named phases; the second test runs it once uncounted and once counted, then wants zero for each
// phase. The first test guards the counter itself, since a zero would prove nothing if the
// replaced operators were not in use.
bool counting = false;
// Only grows and is never set back, so a reader uses the difference between two readings.
std::size_t allocations = 0;

// Returns null on failure, which the nothrow forms of new pass on and allocate_or_throw turns into
// std::bad_alloc.
void* allocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure; a new of size zero has to return
    // a non-null pointer.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_aligned(std::size_t size, std::align_val_t align) noexcept {
    if (counting) ++allocations;
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at
    // alignment 64 give (100 + 63) / 64 * 64 = 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate_or_throw(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocate_aligned_or_throw(std::size_t size, std::align_val_t align) {
    void* p = allocate_aligned(size, align);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

/// Leaves the fixture's building of screen objects out of the count.
class Uncounted {
public:
    // Keeps the state it found instead of assuming it was on: in the warm-up pass counting is off
    // and must still be off afterwards.
    Uncounted() noexcept : was_(counting) { counting = false; }
    Uncounted(const Uncounted&) = delete;
    Uncounted& operator=(const Uncounted&) = delete;
    ~Uncounted() { counting = was_; }

private:
    bool was_;
};

} // namespace

// Replacements have to stand at global scope. The array, nothrow and aligned forms are replaced
// too, so that none of them goes round the count.
void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    return allocate_aligned_or_throw(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocate_aligned_or_throw(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, align);
}
// Memory from malloc and from aligned_alloc is released the same way, and free needs neither size
// nor alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace screens_test {
namespace {

using host::EventKind;
using host::ObjectId;
using host::Ref;
using host::Runtime;
namespace nav = navigation;

// [SECTION] The scripted run

/// Allocations counted in one part of the run.
struct Phase {
    const char* name = "";
    std::size_t allocations = 0;
};
using Phases = std::array<Phase, 12>;

/// "main_menu": a hold loader bound to Load_ltr_01, one with an empty list, a tap loader for
/// "credits" and the four link loaders. "ltr_01" and "credits" carry Back_to_main_menu, so the
/// back key returns to a screen that was visited before.
class Script {
public:
    Script() {
        // The builder overwrites the handles each time it runs, so that they name the objects of
        // the latest visit. It captures `this`, so a Script has to stay where it was made.
        screens.add("main_menu", [this](Runtime& rt) {
            const Uncounted uncounted;
            hold = rt.create_object("hold");
            const auto loader = rt.add_component<nav::Loader_ltr_01>(hold);
            // At the threshold this listener asks for ltr_01. The loader on hold_empty gets no
            // listener, so it fires without leaving the screen.
            rt.get(loader)->onLongClick.add(listener<&nav::Loader_ltr_01::Load_ltr_01>(loader));
            hold_empty = rt.create_object("hold_empty");
            rt.add_component<nav::Loader_ltr_05>(hold_empty);
            tap = rt.add_component<nav::Loader_credits>(rt.create_object("tap"));
            devemail = control<links::Loader_devemail, &links::Loader_devemail::Load_devemail>(rt, 0);
            devfb = control<links::Loader_devfb, &links::Loader_devfb::Load_devfb>(rt, 1);
            control<links::Loader_pellorin, &links::Loader_pellorin::Load_pellorin>(rt, 2);
            control<links::Loader_tavik, &links::Loader_tavik::Load_tavik>(rt, 3);
        });
        for (const char* name : {"ltr_01", "credits"}) {
            screens.add(name, [](Runtime& rt) {
                const Uncounted uncounted;
                const ObjectId object = rt.create_object("back");
                rt.add_component<nav::Back_to_main_menu>(object);
                rt.add_component<nav::Loader_ltr_02>(object);
            });
        }
        // Comes last, because the builders must be registered by now and write to members declared
        // after `runtime`.
        runtime.start("main_menu");
    }

    /// One pass; starts and ends on "main_menu".
    void pass(Phases& phases) {
        std::size_t next = 0;
        // The body comes in as a template parameter and the result goes into a fixed array, so
        // measuring adds no allocation of its own.
        const auto phase = [&](const char* name, auto&& body) {
            const std::size_t before = allocations;
            body();
            phases[next++] = Phase{name, allocations - before};
        };
        phase("idle frames", [&] { frames(20); });
        phase("bad frame times", [&] {
            runtime.run_frame(std::numeric_limits<float>::quiet_NaN());
            runtime.run_frame(-1.0F);
            runtime.run_frame(std::numeric_limits<float>::infinity());
        });
        // Four activations and two direct calls make the six Link events that the test expects.
        phase("link taps", [&] {
            for (const ObjectId link : link_controls)
                runtime.activate(link);
            frames(1);
            runtime.get(devemail)->Load_devemail();
            runtime.get(devfb)->Load_devfb();
            frames(1);
        });
        // 40 frames of 1/60 s are about 0.67 s, past the 0.5 s threshold. Firing clears the
        // loader's flag, so it does not fire again while the control stays pressed.
        phase("hold with an empty list", [&] {
            runtime.press(hold_empty);
            frames(40);
            runtime.release(hold_empty);
            frames(1);
        });
        // Five frames are about 0.083 s. Release and reset both zero the timer, so the holds do
        // not add up towards the threshold.
        phase("short hold, reset, press and release", [&] {
            runtime.press(hold_empty);
            frames(5);
            runtime.release(hold_empty);
            frames(1);
            runtime.press(hold_empty);
            frames(5);
            runtime.reset(hold_empty);
            frames(1);
            runtime.press(hold_empty);
            runtime.release(hold_empty);
            frames(2);
        });
        // The warm-up sends the same 200 inputs, so storage that grows with their number has its
        // size before counting starts.
        phase("many inputs in one frame", [&] {
            for (int i = 0; i < 100; ++i) {
                runtime.press(hold_empty);
                runtime.release(hold_empty);
            }
            frames(1);
        });
        phase("keys without a handler", [&] {
            runtime.release_key("escape");
            runtime.release_key("AudioFastForward"); // a key name longer than a short string
            runtime.release_key("Keypad MemSubtract");
            frames(2);
        });
        phase("tap loader call and the frame after", [&] {
            runtime.get(tap)->Load_credits();
            frames(3);
        });
        phase("back key to a visited screen", [&] {
            runtime.release_key("escape");
            frames(3);
        });
        // `hold` is read when the body runs, after main_menu was opened again. 30 frames reach 0.5
        // s only up to rounding; the 31st takes the sum to about 0.517 s, so the loader is sure to
        // fire.
        phase("hold that fires and opens a screen", [&] {
            runtime.press(hold);
            frames(31);
            runtime.release(hold);
            frames(2);
        });
        phase("back key again", [&] {
            runtime.release_key("escape");
            frames(3);
        });
    }

    // Declared before `runtime`, which is given its address, so it is built first and destroyed
    // last.
    FixtureScreens screens;
    Runtime runtime{&screens};

private:
    // Puts a link loader on an object of its own and binds that object's activation to Load; `i`
    // must be below 4, the size of link_controls.
    template <class T, auto Load> Ref<T> control(Runtime& rt, std::size_t i) {
        link_controls[i] = rt.create_object("link");
        const Ref<T> loader = rt.add_component<T>(link_controls[i]);
        rt.object(link_controls[i])->on_activate().add(listener<Load>(loader));
        return loader;
    }
    void frames(int n) { run_frames(runtime, n, 1.0F / 60.0F); }

    ObjectId hold;
    ObjectId hold_empty;
    Ref<nav::Loader_credits> tap;
    Ref<links::Loader_devemail> devemail;
    Ref<links::Loader_devfb> devfb;
    std::array<ObjectId, 4> link_controls{};
};

TEST(NoAllocation, TheCounterSeesAllocations) {
    counting = true;
    const std::size_t before = allocations;
    // One allocation for the vector object and one for its 100 ints.
    auto p = std::make_unique<std::vector<int>>(100);
    counting = false;
    EXPECT_EQ(allocations - before, 2U);
}

TEST(NoAllocation, SteadyStateFramesInputHoldsBackKeysAndLoadCallsAllocateNothing) {
    Script script;
    ASSERT_EQ(script.runtime.current_screen(), "main_menu");
    Phases warm_up{};
    script.pass(warm_up);
    ASSERT_EQ(script.runtime.current_screen(), "main_menu");
    // Taken before the record is cleared, so it also holds the opening of main_menu by start(),
    // which the counted pass does not repeat.
    const std::vector<std::string> expected = trace(script.runtime);
    script.runtime.clear_record();

    Phases counted{};
    counting = true;
    script.pass(counted);
    counting = false;

    for (const Phase& phase : counted) {
        // pass() fills 11 of the 12 slots; the last keeps its empty name and is skipped.
        if (*phase.name != '\0') {
            EXPECT_EQ(phase.allocations, 0U) << phase.name;
        }
    }
    // The run did what it says: the same events as the warm-up, frames apart.
    EXPECT_EQ(script.runtime.current_screen(), "main_menu");
    EXPECT_EQ(count_of(script.runtime, EventKind::Link), 6U);
    // In order: the tap loader, the back key, the hold that fires, the back key again.
    EXPECT_EQ(texts_of(script.runtime, EventKind::Open),
              (std::vector<std::string>{"credits", "main_menu", "ltr_01", "main_menu"}));
    EXPECT_EQ(count_of(script.runtime, EventKind::BadFrameTime), 3U);
    EXPECT_EQ(script.runtime.record().size(), expected.size() - 1) << "all but the first screen";
}

} // namespace
} // namespace screens_test
