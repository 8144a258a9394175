// Non-owning handles to objects and components, with a generation per slot.
#pragma once

#include <compare>
#include <cstdint>

namespace host {

/// Identity of a slot in one runtime. All zero means null.
/// A handle names its runtime (the epoch, never reused in a process), a slot and the
/// generation of that slot; destroying the target bumps the generation, so a stale
/// handle, or one from a runtime that is gone, resolves to nothing.
struct Handle {
    std::uint32_t epoch = 0;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool is_null() const noexcept { return epoch == 0; }
    friend constexpr bool operator==(const Handle&, const Handle&) noexcept = default;
};

/// Handle of an object (a node of the screen's tree).
struct ObjectId {
    Handle handle;
    [[nodiscard]] constexpr bool is_null() const noexcept { return handle.is_null(); }
    friend constexpr bool operator==(const ObjectId&, const ObjectId&) noexcept = default;
};

/// Handle of a component of any class.
struct ComponentId {
    Handle handle;
    [[nodiscard]] constexpr bool is_null() const noexcept { return handle.is_null(); }
    friend constexpr bool operator==(const ComponentId&, const ComponentId&) noexcept = default;
};

/// Typed handle of a component of class T; read it through Runtime::get or is_live.
template <class T>
struct Ref {
    ComponentId id;
    [[nodiscard]] constexpr bool is_null() const noexcept { return id.is_null(); }
    friend constexpr bool operator==(const Ref&, const Ref&) noexcept = default;
};

} // namespace host
