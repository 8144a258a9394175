// Filling a screen plan, and the rules that it keeps.
#include "host/screen_plan.hpp"

#include <cstdint>

#include "host/class_registry.hpp"
#include "host/contract.hpp"

namespace host {

// Fills a plan as flat arrays: components and listeners carry no object index, but belong to the
// last object through the counts it keeps, so an object must come first, then its own components
// and listeners. Each adding call checks its arguments before it changes the plan, and clear()
// resets the whole of it. path_ holds the chain from a root to the last object and tells whether
// objects still arrive in walk order.
std::uint32_t ScreenPlan::add_object(std::string_view name, std::uint32_t parent, const void* source) {
    const auto index = static_cast<std::uint32_t>(objects_.size());
    detail::expect(index != ObjectPlan::top_level, "ScreenPlan: a plan holds fewer than 4294967295 objects");
    detail::expect(parent == ObjectPlan::top_level || parent < index,
                   "ScreenPlan: an object's parent is an object added before it");
    detail::expect(name.size() <= UINT32_MAX && names_.size() <= UINT32_MAX - name.size(),
                   "ScreenPlan: the names of a plan are shorter than 4 GiB");
    if (parent == ObjectPlan::top_level) {
        path_.clear();
    } else {
        while (!path_.empty() && path_.back() != parent) path_.pop_back();
        // The parent is not on the current chain, so its branch was already left. With 1 and 2
        // both under 0, the path is [0, 2]; a child of 1 then empties it. The flag stays false
        // until clear().
        if (path_.empty()) in_walk_order_ = false;
    }
    path_.push_back(index);
    // name_at is the length of names_ before the append, so this must come ahead of it.
    objects_.push_back(ObjectPlan{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size()),
                                  parent, 0, 0, source});
    names_ += name;
    return index;
}

std::uint32_t ScreenPlan::add_component(const ClassInfo& cls) {
    detail::expect(!objects_.empty(), "ScreenPlan: a component is added to an object, which comes first");
    detail::expect(cls.create != nullptr, "ScreenPlan: the class has no factory");
    const auto index = static_cast<std::uint32_t>(components_.size());
    detail::expect(index != UINT32_MAX, "ScreenPlan: a plan holds fewer than 4294967295 components");
    components_.push_back(ComponentPlan{&cls, cls.create});
    ++objects_.back().components;
    return index;
}

void ScreenPlan::add_listener(std::uint32_t target, void (*call)(Component&), ListenerList* (*list)(Component&),
                              std::uint32_t owner) {
    detail::expect(!objects_.empty(), "ScreenPlan: a listener is added to an object, which comes first");
    detail::expect(call != nullptr, "ScreenPlan: a listener calls an operation");
    detail::expect(target < components_.size() && (list == nullptr || owner < components_.size()),
                   "ScreenPlan: a listener joins a list of, or calls, a component added before it");
    listeners_.push_back(ListenerPlan{list != nullptr ? owner : 0, target, call, list});
    ++objects_.back().listeners;
}

void ScreenPlan::clear() noexcept {
    objects_.clear();
    components_.clear();
    listeners_.clear();
    names_.clear();
    path_.clear();
    in_walk_order_ = true;
}

} // namespace host
