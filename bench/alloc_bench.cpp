// bench_alloc: allocations per screen change between screens visited before, and per frame,
// counted by replacing the global operator new. Reported, not asserted.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/workloads.hpp"
#include "content/default_content.hpp"

namespace {

// Single-threaded binary: plain counters are enough.
bool counting = false;
// Shared by every replaced operator new and by count(), which zeroes both counters before each
// measured piece of work.
std::size_t allocations = 0;
std::size_t allocated_bytes = 0;

// Common to all the forms of operator new below. A request is counted before memory is obtained,
// with the size the caller asked for, so neither rounding nor the allocator's own overhead shows
// in the bytes.
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting) {
        ++allocations;
        allocated_bytes += size;
    }
    // malloc(0) may return null, which would be taken for exhausted memory below, while operator
    // new must give a non-null pointer. The request still counts as one allocation of 0 bytes.
    if (size == 0) size = 1;
    // aligned_alloc is given a size that is a multiple of the alignment: 100 bytes at alignment 64
    // become 128. Alignments that malloc already meets, and the default 0, go to malloc.
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                    : std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

struct Count {
    std::size_t allocations = 0;
    std::size_t bytes = 0;
};

// Runs `work` once with counting on. Setup and printing stay outside `work`, or their allocations
// would be added to the result.
template <class Work>
Count count(Work work) {
    allocations = 0;
    allocated_bytes = 0;
    counting = true;
    work();
    counting = false;
    return Count{allocations, allocated_bytes};
}

// Per repeat, and per control where `per` counts the controls of each repeat.
void row(const std::string& what, std::size_t repeats, Count counted, std::size_t per = 1) {
    // With 10 repeats of 100 controls the divisor is 1000, so 500 allocations print as 0.5.
    const double n = static_cast<double>(repeats) * static_cast<double>(per);
    std::printf("%-62s %8zu %14.1f %12.0f\n", what.c_str(), repeats, static_cast<double>(counted.allocations) / n,
                static_cast<double>(counted.bytes) / n);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms share allocate() and turn its bad_alloc into null, so their requests are
// counted too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// One free() serves all the forms, since malloc and aligned_alloc memory are both released by it.
// Releases are not counted: the figures are totals requested, not memory still held.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main() {
    std::printf("Allocations (global operator new), after every screen involved was visited once\n");
    std::printf("%-62s %8s %14s %12s\n", "workload", "repeats", "allocs each", "bytes each");

    // The whole walk, repeated: the count per change must not grow from walk to walk.
    {
        const bench::ScreenTree tree;
        bench::Session session(content::default_content(), content::default_content().start);
        // The first walk is left uncounted, so that the later ones measure only screens visited
        // before.
        if (const bench::WalkResult first = bench::walk_all(session, tree); !first.error.empty()) {
            std::fprintf(stderr, "bench_alloc: the walk failed: %s\n", first.error.c_str());
            return 1;
        }
        for (int walk = 2; walk <= 3; ++walk) {
            // Declared outside the lambda because row() needs the number of changes as its divisor
            // after counting has ended.
            bench::WalkResult walked;
            const Count counted = count([&] { walked = bench::walk_all(session, tree); });
            row("screen change, whole built-in walk #" + std::to_string(walk) + " (per change)", walked.changes, counted);
        }
    }

    // The largest built-in screen and main_menu in turn, more and more changes.
    {
        const std::string_view largest = bench::largest_builtin_screen();
        bench::Session session(content::default_content(), "main_menu");
        auto change = [&](std::string_view to) {
            session.runtime().request_screen(to);
            session.runtime().run_frame(bench::frame_time);
        };
        // Visits both screens uncounted and ends on main_menu, so the first counted change really
        // goes to the other screen. The counts are even, so each round ends on main_menu again for
        // the next.
        change(largest);
        change("main_menu");
        for (const std::size_t changes : {10U, 100U, 1000U}) {
            const Count counted = count([&] {
                for (std::size_t i = 0; i < changes; ++i) change(i % 2 == 0 ? largest : std::string_view("main_menu"));
            });
            row("screen change, " + std::string(largest) + " <-> main_menu (per change)", changes, counted);
        }
    }

    // Synthetic screens rebuilt: the count follows the controls, not the number of changes.
    for (const std::size_t k : {10U, 100U, 1000U}) {
        const content::Content made = bench::synthetic_content(k, bench::Carrying::Controls);
        bench::Session session(made, bench::synthetic_screen);
        // Requests the same screen each time; the frame that follows is part of the measured
        // change.
        auto change = [&] {
            session.runtime().request_screen(bench::synthetic_screen);
            session.runtime().run_frame(bench::frame_time);
        };
        change();
        for (const std::size_t changes : {10U, 1000U}) {
            const Count counted = count([&] {
                for (std::size_t i = 0; i < changes; ++i) change();
            });
            row("screen change, " + std::to_string(k) + " controls (per change)", changes, counted);
            // The same count divided further by k, which makes the rows for 10, 100 and 1000
            // controls comparable.
            row("  the same, per control", changes, counted, k);
        }
    }

    // Frames with nothing to change: none at all.
    {
        bench::Session session(content::default_content(), bench::largest_builtin_screen());
        // One frame runs uncounted first, to keep the work of a first frame out of the idle
        // figure.
        session.runtime().run_frame(bench::frame_time);
        constexpr std::size_t frames = 10000;
        // The label's string is built before or after count() runs, not during it, so it does not
        // disturb the figure.
        row("idle frame, largest built-in screen", frames, count([&] {
                for (std::size_t i = 0; i < frames; ++i) session.runtime().run_frame(bench::frame_time);
            }));
        const content::Content made = bench::synthetic_content(1000, bench::Carrying::HoldLoader);
        bench::Session held(made, bench::synthetic_screen);
        held.press_all();
        row("frame, 1000 held hold loaders", frames, count([&] {
                // A frame time of 0 is passed so that the holds do not advance towards their end
                // over the 10,000 frames.
                for (std::size_t i = 0; i < frames; ++i) held.runtime().run_frame(0.0F);
            }));
    }
    return 0;
}
