// Listener lists: bound operations of components, invoked without arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/handle.hpp"

namespace host {

class Component;
class Runtime;

/// One bound operation: a component and a function that calls one of its operations.
struct Listener {
    ComponentId target;
    void (*call)(Component&) = nullptr;
};

/// A list of listeners that the screen content fills. Invoking it calls each listener
/// whose component is still live, in order; a listener whose component is gone is skipped.
class ListenerList {
public:
    void add(Listener listener) {
        if (size_ == 0) {
            first_target_ = listener.target;
            first_call_ = listener.call;
        } else {
            if (!rest_) rest_ = std::make_unique<std::vector<Listener>>();
            rest_->push_back(listener);
        }
        ++size_;
    }
    /// Empties the list; the room of its later listeners stays for the next ones.
    void clear() noexcept {
        if (rest_) rest_->clear();
        size_ = 0;
    }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    /// The listener at that place, below size().
    [[nodiscard]] Listener operator[](std::size_t i) const noexcept {
        return i == 0 ? Listener{first_target_, first_call_} : (*rest_)[i - 1];
    }
    void invoke(Runtime& host) const;

private:
    // Nearly every list holds one listener, or none: the first is kept here, the count in what
    // would be its padding, and the others apart, so that the list of every control and hold
    // loader made with each screen change needs no allocation and half a cache line.
    ComponentId first_target_{};
    std::uint32_t size_ = 0;
    void (*first_call_)(Component&) = nullptr;
    std::unique_ptr<std::vector<Listener>> rest_;
};

} // namespace host
