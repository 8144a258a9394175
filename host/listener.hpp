// Listener lists: bound operations of components, invoked without arguments.
#pragma once

#include <cstddef>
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
            first_ = listener;
        } else {
            rest_.push_back(listener);
        }
        ++size_;
    }
    void clear() noexcept {
        rest_.clear();
        size_ = 0;
    }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    /// The listener at that place, below size().
    [[nodiscard]] Listener operator[](std::size_t i) const noexcept { return i == 0 ? first_ : rest_[i - 1]; }
    void invoke(Runtime& host) const;

private:
    // Nearly every list holds one listener: it is kept here, so that a control made with
    // every screen change needs no allocation for it.
    Listener first_{};
    std::vector<Listener> rest_;
    std::size_t size_ = 0;
};

} // namespace host
