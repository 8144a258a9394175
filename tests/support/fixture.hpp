// Test-only screens built by lambdas, a counting component, and readers of the host's record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/class_name.hpp"
#include "host/class_registry.hpp"
#include "host/runtime.hpp"

namespace screens_test {

/// A screen source whose screens are lambdas, by name. Counts how often each was built.
class FixtureScreens final : public host::ScreenSource {
public:
    using Build = std::function<void(host::Runtime&)>;

    FixtureScreens& add(std::string name, Build build) {
        screens_.insert_or_assign(std::move(name), Screen{std::move(build), 0});
        return *this;
    }
    /// A screen with nothing on it.
    FixtureScreens& add_empty(std::string name) {
        return add(std::move(name), [](host::Runtime&) {});
    }

    [[nodiscard]] bool has_screen(std::string_view name) const override {
        return screens_.find(name) != screens_.end();
    }
    void build_screen(std::string_view name, host::Runtime& host) override {
        const auto it = screens_.find(name);
        ++it->second.builds;
        it->second.build(host);
    }
    [[nodiscard]] int builds(std::string_view name) const {
        const auto it = screens_.find(name);
        return it == screens_.end() ? 0 : it->second.builds;
    }

private:
    struct Screen {
        Build build;
        int builds = 0;
    };
    std::map<std::string, Screen, std::less<>> screens_;
};

/// A listener target that counts its calls and remembers the frame of the last one.
class Counter final : public host::Component {
public:
    void hit() {
        ++hits;
        last_frame = host().frame();
    }
    int hits = 0;
    std::uint64_t last_frame = 0;
};

/// A listener that calls `Member` of the component.
template <auto Member, class T> [[nodiscard]] host::Listener listener(host::Ref<T> target) {
    return host::Listener{target.id, &host::detail::call_operation<T, Member>};
}

/// The operation Load_<suffix> of a generated class Loader_<suffix>, from the rows that content
/// binds through; null when the rows lack it.
template <class T>
[[nodiscard]] const host::Operation* load_operation(std::span<const host::ClassInfo> rows) {
    const std::string_view name = host::bare_class_name<T>();
    const std::string operation = "Load_" + std::string(name.substr(name.find('_') + 1));
    for (const host::ClassInfo& cls : rows) {
        if (cls.name == name) return cls.find_operation(operation);
    }
    return nullptr;
}

/// A generated class Loader_<suffix>, typed tests' parameter: its suffix, and its operation
/// Load_<suffix> as content binds it, from the class rows that `Rows` gives.
template <class T, std::span<const host::ClassInfo> (*Rows)() noexcept> struct Generated {
    static std::string suffix() {
        const std::string_view name = host::bare_class_name<T>();
        return std::string(name.substr(name.find('_') + 1));
    }
    static bool has_operation() { return load_operation<T>(Rows()) != nullptr; }
    static const host::Operation& operation() {
        static const host::Operation* const load = load_operation<T>(Rows());
        return *load;
    }
    static void load(T& loader) { operation().call(loader); }
    static host::Listener load_listener(host::Ref<T> ref) { return host::Listener{ref.id, operation().call}; }
};

/// The first live object of that name, kept objects first; null when there is none.
[[nodiscard]] inline host::ObjectId find_object(const host::Runtime& runtime, std::string_view name) {
    host::ObjectId found{};
    runtime.for_each_object([&](const host::Object& object) {
        if (found.is_null() && object.name() == name) found = object.id();
    });
    return found;
}

/// The first component of class T on the object; null when there is none.
template <class T>
[[nodiscard]] host::Ref<T> component_on(const host::Runtime& runtime, host::ObjectId object) {
    const host::Object* carrier = runtime.object(object);
    if (carrier == nullptr) return {};
    for (std::size_t i = 0; i < carrier->component_count(); ++i) {
        if (auto* component = dynamic_cast<T*>(&carrier->component(i))) return host::Runtime::ref(*component);
    }
    return {};
}

/// The texts of the recorded events of one kind, in order.
[[nodiscard]] inline std::vector<std::string> texts_of(const host::Runtime& runtime, host::EventKind kind) {
    std::vector<std::string> texts;
    for (const host::Event& event : runtime.record()) {
        if (event.kind == kind) texts.emplace_back(event.text);
    }
    return texts;
}

[[nodiscard]] inline std::size_t count_of(const host::Runtime& runtime, host::EventKind kind) {
    std::size_t n = 0;
    for (const host::Event& event : runtime.record())
        n += event.kind == kind ? 1 : 0;
    return n;
}

/// The record as trace lines, for messages and for comparing whole sequences.
[[nodiscard]] inline std::vector<std::string> trace(const host::Runtime& runtime) {
    std::vector<std::string> lines;
    for (const host::Event& event : runtime.record())
        lines.push_back(host::trace_line(event));
    return lines;
}

inline void run_frames(host::Runtime& runtime, int frames, float frame_time) {
    for (int i = 0; i < frames; ++i)
        runtime.run_frame(frame_time);
}

} // namespace screens_test
