// The plain component base that every component class derives from, and the pointer data.
#pragma once

#include <cstddef>
#include <new>

#include "host/component_pool.hpp"
#include "host/handle.hpp"

namespace host {

class Runtime;
struct ClassInfo;

/// What a pointer notification carries; the program's components never read it.
struct PointerData {
    int pointer = 0;
    int button = 0;
    float x = 0.0F;
    float y = 0.0F;
};

/// Whether the frame loop calls a component's step at all. Components without a step
/// cost nothing from frame to frame.
enum class Stepping : unsigned char { None, EveryFrame };

class Component;

/// Steps a run of components of one class, in step order (see Component::batch_step): the
/// number stepped, which is `count` unless the step of the one after them would call out.
using BatchStep = std::size_t (*)(Component* const* components, std::size_t count) noexcept;

/// The gate of a component that steps every frame ungated: a flag that is always up, so that
/// the frame loop tests one flag for every component it steps.
inline constexpr bool ungated = true;

/// How the frame loop steps a component (see Component::step_info). Two words, so that it is
/// given back in registers.
struct StepInfo {
    /// The flag that gates its step (Component::step_gate, or `ungated`); nullptr for a
    /// component that does not step.
    const bool* gate = nullptr;
    BatchStep batch = nullptr;
    [[nodiscard]] bool steps() const noexcept { return gate != nullptr; }
};

/// The plain component base. The host owns every component; a component reaches its
/// host, and the object that carries it, through this base only.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    /// Components come and go with every screen: their memory is kept, by size, for the
    /// next ones of this thread instead of going back to the general allocator each time.
    static void* operator new(std::size_t size) {
        return detail::ComponentPool::pooled(size) ? detail::component_pool().take(size) : ::operator new(size);
    }
    static void operator delete(void* memory, std::size_t size) noexcept {
        if (memory == nullptr) return;
        if (detail::ComponentPool::pooled(size)) {
            detail::component_pool().give(memory, size);
        } else {
            ::operator delete(memory);
        }
    }
    /// A component aligned beyond the pool's 16 bytes goes to the general allocator.
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* memory, std::size_t /*size*/, std::align_val_t alignment) noexcept {
        ::operator delete(memory, alignment);
    }

    /// The creation-time operation: run once by the host, after the component was added
    /// (for a whole screen: after every component of the screen was constructed).
    virtual void on_create() {}
    /// The frame step; called once per frame while the component lives, if stepping() says so.
    virtual void step() {}
    /// A pointer was pressed on the control that carries this component.
    virtual void on_pointer_down(const PointerData& /*pointer*/) {}
    /// The pointer pressed on the control was released.
    virtual void on_pointer_up(const PointerData& /*pointer*/) {}
    /// The host resets the component to its defaults.
    virtual void on_reset() {}
    /// Asked once, when the component is added.
    [[nodiscard]] virtual Stepping stepping() const noexcept { return Stepping::None; }
    /// A flag that says whether step() has work: while it reads false the step would do
    /// nothing, so it is not called, and the frame does not visit the component at all.
    /// nullptr (the default): step every frame. Asked when the step list is made; the flag
    /// lives in the component (read after each pointer notification, reset and step;
    /// changed anywhere else, call Runtime::wake) or is the host's key_release_gate().
    [[nodiscard]] virtual const bool* step_gate() const noexcept { return nullptr; }
    /// A function that steps many components of this class at once, so that a frame of many
    /// held loaders costs a loop of the class's own instead of a call a component. Given
    /// components that are live, in step order, and whose step gates lie side by side in memory
    /// in that order (as in an array of bool, which the class may keep its state beside), it
    /// does to each exactly what its step()
    /// would, one after the other, and stops before the first whose step would call out of
    /// the component (its listeners, a request, anything of the host's but frame_time()),
    /// returning how many it stepped; the host then calls that one's step() itself and goes
    /// on. nullptr (the default): one step() a component. Asked when the step list is made.
    [[nodiscard]] virtual BatchStep batch_step() const noexcept { return nullptr; }
    /// What the host asks when it lists the component for the frame steps: stepping(), and
    /// when that says EveryFrame, step_gate() (`ungated` for nullptr) and batch_step(). A class
    /// whose answers are its own to the end gives them here in one call (every component of a
    /// screen is asked).
    [[nodiscard]] virtual StepInfo step_info() const noexcept;

    /// The runtime that owns this component.
    [[nodiscard]] Runtime& host() const noexcept { return *host_; }
    /// The object that carries this component.
    [[nodiscard]] ObjectId object() const noexcept { return object_; }
    /// This component's own handle.
    [[nodiscard]] ComponentId id() const noexcept { return id_; }
    /// False once the host has destroyed the component (its memory may outlive that
    /// until the end of the current host operation).
    [[nodiscard]] bool alive() const noexcept { return alive_; }
    /// The registry entry of this component's class, with its role: the entry it was made from
    /// (Runtime::add_component with a ClassInfo), or the one its class gives itself; nullptr
    /// for a component of a class that has none.
    [[nodiscard]] const ClassInfo* class_info() const noexcept { return class_; }

protected:
    /// For a class that knows its registry entry from the start: a family's component made by
    /// the family's factory from its class's entry, or a class that names its own entry.
    explicit Component(const ClassInfo& cls) noexcept : class_(&cls) {}

private:
    friend class Runtime;
    Runtime* host_ = nullptr;
    const ClassInfo* class_ = nullptr;
    ObjectId object_{};
    ComponentId id_{};
    bool alive_ = false;
};

inline StepInfo Component::step_info() const noexcept {
    if (stepping() != Stepping::EveryFrame) return {};
    const bool* const gate = step_gate();
    return StepInfo{gate != nullptr ? gate : &ungated, batch_step()};
}

} // namespace host
