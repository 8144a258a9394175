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
    void add(Listener listener) { listeners_.push_back(listener); }
    void clear() noexcept { listeners_.clear(); }
    [[nodiscard]] bool empty() const noexcept { return listeners_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return listeners_.size(); }
    [[nodiscard]] const std::vector<Listener>& listeners() const noexcept { return listeners_; }
    void invoke(Runtime& host) const;

private:
    std::vector<Listener> listeners_;
};

} // namespace host
