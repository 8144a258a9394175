// A screen worked out once, made at every opening: its objects, their components and listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Component;
class ListenerList;
struct ClassInfo;

/// One object of a plan.
struct ObjectPlan {
    static constexpr std::uint32_t top_level = ~std::uint32_t{0};
    /// Its name, at this place in the plan's names.
    std::uint32_t name_at = 0;
    std::uint32_t name_size = 0;
    /// An earlier object of the same plan, or top_level.
    std::uint32_t parent = top_level;
    /// How many of the plan's components, taken in turn, the object carries.
    std::uint32_t components = 0;
    /// How many of the plan's listeners, taken in turn, join lists of the object or its components.
    std::uint32_t listeners = 0;
    /// What the screen source made the object from, for its own use: Object::source() gives it back.
    const void* source = nullptr;
};

/// A component of a planned object: the entry of its class and the entry's factory, copied
/// beside it, so that making it reads nothing else of the entry.
struct ComponentPlan {
    const ClassInfo* cls = nullptr;
    std::unique_ptr<Component> (*create)(const ClassInfo&) = nullptr;
};

/// A listener that a planned object's list gets when the object is made: a list of one of the
/// plan's components (`list` gives it), or the object's on_activate() when `list` is nullptr.
struct ListenerPlan {
    std::uint32_t owner = 0;  ///< the component whose list it joins, by its place in the plan; unused for on_activate()
    std::uint32_t target = 0; ///< the component it calls, by its place in the plan
    void (*call)(Component&) = nullptr;
    ListenerList* (*list)(Component&) = nullptr;
};

/// What a screen source makes a screen from (see Runtime::create_objects), filled an object at a
/// time: each object, then its components and its listeners. Every rule of a plan is checked here,
/// as the plan is filled, and breaking one is a contract failure; making the screen from it, at
/// every opening, checks nothing again.
class ScreenPlan {
public:
    /// Adds an object, under an object added before or at the top level; its place in the plan.
    /// The name is copied into the plan, and the objects made from it view it there: the plan
    /// must stay as it is while they live, unless they are kept across screens, which copies it.
    std::uint32_t add_object(std::string_view name, std::uint32_t parent = ObjectPlan::top_level,
                             const void* source = nullptr);
    /// Adds a component of that class, made by the entry's factory, to the last object added. Its
    /// place among the plan's components.
    std::uint32_t add_component(const ClassInfo& cls);
    /// A listener of the last object added: it calls `call` on the component `target`, and joins
    /// the list that `list` gives of the component `owner`, or the object's on_activate() when
    /// `list` is nullptr. Both components must have been added.
    void add_listener(std::uint32_t target, void (*call)(Component&), ListenerList* (*list)(Component&) = nullptr,
                      std::uint32_t owner = 0);
    /// Empties the plan, keeping its room for the next screen.
    void clear() noexcept;

    [[nodiscard]] std::span<const ObjectPlan> objects() const noexcept { return objects_; }
    [[nodiscard]] std::span<const ComponentPlan> components() const noexcept { return components_; }
    [[nodiscard]] std::span<const ListenerPlan> listeners() const noexcept { return listeners_; }
    [[nodiscard]] std::string_view name(const ObjectPlan& object) const noexcept {
        return std::string_view(names_).substr(object.name_at, object.name_size);
    }
    /// Whether each object comes right after its parent's earlier descendants, as in a walk of
    /// the tree: then the screen's components, listed in the order of their making, are in the
    /// order of the walk.
    [[nodiscard]] bool in_walk_order() const noexcept { return in_walk_order_; }

private:
    friend class Runtime;
    std::vector<ObjectPlan> objects_;
    std::vector<ComponentPlan> components_;
    std::vector<ListenerPlan> listeners_;
    std::string names_;
    std::vector<std::uint32_t> path_; // the objects from a root to the last one added
    bool in_walk_order_ = true;
};

} // namespace host
