// What every tap loader, hold loader and back handler does, written once for each family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "host/class_registry.hpp"
#include "host/runtime.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/hold_timers.hpp"
#include "navigation/singleton.hpp"

namespace navigation {

/// The key name under which the platform reports the device's back key.
inline constexpr std::string_view back_key = "escape";

/// How long a hold on a hold loader's control lasts before the loader fires, in seconds.
inline constexpr float hold_threshold = 0.5F;

namespace detail {

/// The plain component base, or Singleton<Self> for the two single-instance loaders.
template <class Self, ScreenId Screen>
using InstancingBase = std::conditional_t<entry(Screen).single_instance, Singleton<Self>, host::Component>;

/// A component that opens the screen of its class: the target of its registry entry, which it
/// is given when it is made. Shared by every loader of a family, so that the 1011 classes add
/// nothing but their names; content makes the family's own type, with the class as data.
template <class Base>
class Opener : public Base {
public:
    explicit Opener(const host::ClassInfo& cls) noexcept : Base(cls) {}

    /// What Load_<screen> does: asks for the screen.
    void load() { this->host().request_screen(this->class_info()->target); }
};

/// The hold-to-open behaviour: fires the `onLongClick` listeners once the frame times,
/// summed in single precision since the press, reach `requiredHoldTime`.
template <class Base>
class HoldLoader : public Base {
public:
    using Base::Base;
    ~HoldLoader() override { hold_timers().give(place_, pointerDown); }

    void on_pointer_down(const host::PointerData& /*pointer*/) override { pointerDown = true; }
    void on_pointer_up(const host::PointerData& /*pointer*/) override { clear(); }
    void on_reset() override { clear(); }

    // Final, so that step_held() is what the step of every loader of the class does.
    void step() final {
        if (!pointerDown) return;
        float& timer = pointerDownTimer();
        timer += this->host().frame_time();
        if (timer < requiredHoldTime) return;
        onLongClick.invoke(this->host());
        // The listeners only left requests, so this loader is still here to go idle.
        clear();
    }

    [[nodiscard]] host::Stepping stepping() const noexcept final { return host::Stepping::EveryFrame; }
    /// Not held, the step does nothing.
    [[nodiscard]] const bool* step_gate() const noexcept final { return &pointerDown; }
    [[nodiscard]] host::BatchStep batch_step() const noexcept final { return &step_held; }
    [[nodiscard]] host::StepInfo step_info() const noexcept final {
        return host::StepInfo{&pointerDown, &step_held};
    }

    /// The steps of a run of this class's loaders: each held one adds the frame time to its own
    /// timer, in single precision, as step() does; it stops before the first whose sum reaches
    /// the threshold, whose own step() then adds the same sum and fires. The host gives a run
    /// only of loaders whose flags lie side by side, which in this thread's table means their
    /// timers do too: one loop over the two arrays steps them all.
    static std::size_t step_held(host::Component* const* loaders, std::size_t count) noexcept {
        if (count == 0) return 0;
        const HoldLoader& first = *static_cast<const HoldLoader*>(loaders[0]);
        return step_held_timers(&first.pointerDown, &first.pointerDownTimer(), count, first.host().frame_time(),
                                requiredHoldTime);
    }

    /// Whether a pointer holds the control.
    [[nodiscard]] bool held() const noexcept { return pointerDown; }
    /// Frame time summed since the press; 0 whenever not held.
    [[nodiscard]] float held_time() const noexcept { return pointerDownTimer(); }
    [[nodiscard]] float required_hold_time() const noexcept { return requiredHoldTime; }

private:
    void clear() noexcept {
        pointerDownTimer() = 0.0F;
        pointerDown = false;
    }
    [[nodiscard]] float& pointerDownTimer() const noexcept { return HoldTimers::timer_beside(pointerDown, place_); }

    // The flag and the timer are this loader's own, kept in its thread's table beside those of
    // the loaders made before and after it, in the place it takes for its life. It keeps the
    // flag's address, from which the timer's follows, and not the timer's too: the place lies
    // in the base's padding, so that a loader is 96 bytes on a 64-bit target, not 104 in a
    // pool block of 112.
    const std::uint32_t place_ = hold_timers().take();
    bool& pointerDown = hold_timers().held(place_);
    // The same for every loader, and so the class's: the batch compares every timer with it.
    static constexpr float requiredHoldTime = hold_threshold;

public:
    /// What a hold that reaches the threshold invokes; the screen content fills it.
    host::ListenerList onLongClick;
};

/// The base of Loader_<screen>: its family's behaviour over its instancing base. For a plain
/// loader it is the family's own class, the same for every screen of the family.
template <class Self, ScreenId Screen>
using LoaderBase = std::conditional_t<entry(Screen).family == LoaderFamily::hold,
                                      HoldLoader<Opener<InstancingBase<Self, Screen>>>,
                                      Opener<InstancingBase<Self, Screen>>>;

/// What content makes for Loader_<screen>: the family's class, or the class itself for the two
/// single-instance loaders, whose base is their own (Singleton<Self>).
template <class Self, ScreenId Screen>
using MadeAs = std::conditional_t<entry(Screen).single_instance, Self, LoaderBase<Self, Screen>>;

} // namespace detail

/// Back_to_<screen>, and what content makes for each of them: in the frame in which the back
/// key is released, asks for the screen of its class, the target of its registry entry.
class BackHandler : public host::Component {
public:
    explicit BackHandler(const host::ClassInfo& cls) noexcept : Component(cls) {}

    void step() override {
        if (!host().key_released(back_key)) return;
        host().request_screen(class_info()->target);
    }
    [[nodiscard]] host::Stepping stepping() const noexcept final { return host::Stepping::EveryFrame; }
    [[nodiscard]] const bool* step_gate() const noexcept final { return host().key_release_gate(); }
    [[nodiscard]] host::StepInfo step_info() const noexcept final {
        return host::StepInfo{host().key_release_gate(), nullptr};
    }
};

} // namespace navigation
