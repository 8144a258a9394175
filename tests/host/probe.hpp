// A component that writes what the host does to it into a journal, with the frame number.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime.hpp"

namespace screens_test {

/// Lines such as "3 step a" or "0 create b", in the order they happened.
struct Journal {
    std::vector<std::string> lines;
    void add(std::uint64_t frame, std::string_view what, std::string_view label) {
        lines.push_back(std::to_string(frame) + ' ' + std::string(what) + ' ' + std::string(label));
    }
    void clear() { lines.clear(); }
};

class Probe final : public host::Component {
public:
    Probe(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    // Probes are only made through add_probe, so the host is always there.
    ~Probe() override { journal_.add(host().frame(), "destroy", label_); }

    void on_create() override { note("create"); }
    void step() override {
        note("step");
        frame_times.push_back(host().frame_time());
        if (on_step) on_step(*this);
    }
    void on_pointer_down(const host::PointerData& /*pointer*/) override { note("press"); }
    void on_pointer_up(const host::PointerData& /*pointer*/) override { note("release"); }
    void on_reset() override { note("reset"); }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }

    /// Runs inside this probe's step, after the journal line.
    std::function<void(Probe&)> on_step;
    std::vector<float> frame_times;

private:
    void note(std::string_view what) { journal_.add(host().frame(), what, label_); }
    Journal& journal_;
    std::string label_;
};

/// Adds a probe to the object, as a component of the screen when a screen is being built;
/// returns its handle.
inline host::Ref<Probe> add_probe(host::Runtime& runtime, host::ObjectId object, Journal& journal,
                                  std::string label) {
    const host::ComponentId id = runtime.add_component(
        object, std::make_unique<Probe>(journal, std::move(label)), host::Runtime::Creation::WithScreen);
    return host::Ref<Probe>{id};
}

} // namespace screens_test
