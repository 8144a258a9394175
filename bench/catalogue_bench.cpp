// Catalogue membership and lookup of every name and of as many near misses, against an
// unordered set and a sorted vector with binary search, in the same binary.
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/results.hpp"
#include "navigation/catalogue.hpp"

namespace {

// Texts in their own storage, so that no comparison can take the table's own pointers as a
// short cut, and in a fixed shuffled order, so that the sorted search gets no help from it.
std::vector<std::string> shuffled(std::vector<std::string> texts) {
    std::mt19937 random(20261223);
    std::shuffle(texts.begin(), texts.end(), random);
    return texts;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> texts;
        for (const navigation::ScreenEntry& e : navigation::all_screens()) texts.emplace_back(e.name);
        return shuffled(std::move(texts));
    }();
    return all;
}

// One near miss per name, in turn: another case, one character off, a prefix (the name less
// its last character, or less its last group where that is no name either).
std::string near_miss(std::string_view name, std::size_t kind) {
    std::string text(name);
    switch (kind % 4) {
    case 0: text[text.size() / 2] = static_cast<char>(text[text.size() / 2] ^ 0x20); break;
    case 1: text.back() = text.back() == 'z' || text.back() == '9' ? '_' : static_cast<char>(text.back() + 1); break;
    case 2: text.pop_back(); break;
    default: {
        const std::string_view prefix = navigation::prefix_of(name);
        text = prefix.size() >= 3 && !navigation::contains(prefix) ? std::string(prefix) : text + "_";
        break;
    }
    }
    return text;
}

const std::vector<std::string>& misses() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> texts;
        std::size_t kind = 0;
        for (const navigation::ScreenEntry& e : navigation::all_screens()) {
            std::string text = near_miss(e.name, kind++);
            // A change that happens to make another name is moved on to the next kind.
            for (std::size_t k = kind; navigation::contains(text); ++k) text = near_miss(e.name, k);
            texts.push_back(std::move(text));
        }
        return shuffled(std::move(texts));
    }();
    return all;
}

const std::vector<std::string>& texts(bool members) { return members ? names() : misses(); }

const std::unordered_set<std::string_view>& unordered() {
    static const std::unordered_set<std::string_view> set = [] {
        std::unordered_set<std::string_view> made;
        for (const navigation::ScreenEntry& e : navigation::all_screens()) made.insert(e.name);
        return made;
    }();
    return set;
}

const std::vector<std::string_view>& sorted() {
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> made;
        for (const navigation::ScreenEntry& e : navigation::all_screens()) made.push_back(e.name);
        std::sort(made.begin(), made.end());
        return made;
    }();
    return list;
}

const std::string_view* sorted_find(std::string_view text) noexcept {
    const auto& list = sorted();
    const auto it = std::lower_bound(list.begin(), list.end(), text);
    return it != list.end() && *it == text ? &*it : nullptr;
}

template <class Probe>
void run(benchmark::State& state, bool members, Probe probe) {
    const std::vector<std::string>& all = texts(members);
    for (auto _ : state) {
        for (const std::string& text : all) benchmark::DoNotOptimize(probe(std::string_view(text)));
    }
    bench::set_items(state, static_cast<double>(all.size()));
}

// Arguments: 1 for the names, 0 for the near misses.
void catalogue_contains(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) { return navigation::contains(t); });
}
void catalogue_lookup(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) { return navigation::lookup(t); });
}
void unordered_set_contains(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) { return unordered().contains(t); });
}
void unordered_set_find(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) {
        const auto it = unordered().find(t);
        return it == unordered().end() ? nullptr : &*it;
    });
}
void sorted_vector_contains(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) { return std::binary_search(sorted().begin(), sorted().end(), t); });
}
void sorted_vector_find(benchmark::State& state) {
    run(state, state.range(0) != 0, [](std::string_view t) { return sorted_find(t); });
}

} // namespace

BENCHMARK(catalogue_contains)->ArgName("names")->Arg(1)->Arg(0);
BENCHMARK(catalogue_lookup)->ArgName("names")->Arg(1)->Arg(0);
BENCHMARK(unordered_set_contains)->ArgName("names")->Arg(1)->Arg(0);
BENCHMARK(unordered_set_find)->ArgName("names")->Arg(1)->Arg(0);
BENCHMARK(sorted_vector_contains)->ArgName("names")->Arg(1)->Arg(0);
BENCHMARK(sorted_vector_find)->ArgName("names")->Arg(1)->Arg(0);
