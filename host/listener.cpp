// Invoking a listener list.
#include "host/listener.hpp"

#include "host/runtime.hpp"

namespace host {

void ListenerList::invoke(Runtime& host) const {
    // By index: a listener may not add to this list, but it must not break the loop either.
    for (std::size_t i = 0; i < size(); ++i) {
        const Listener listener = (*this)[i];
        if (Component* target = host.get(listener.target)) listener.call(*target);
    }
}

} // namespace host
