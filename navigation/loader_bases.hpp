// What every tap loader, hold loader and back handler does, written once for each family.
#pragma once

#include <string_view>
#include <type_traits>

#include "host/runtime.hpp"
#include "navigation/catalogue.hpp"
#include "navigation/singleton.hpp"

namespace navigation {

/// The key name under which the platform reports the device's back key.
inline constexpr std::string_view back_key = "escape";

namespace detail {

/// The plain component base, or Singleton<Self> for the two single-instance loaders.
template <class Self, ScreenId Screen>
using InstancingBase = std::conditional_t<entry(Screen).single_instance, Singleton<Self>, host::Component>;

/// A component that opens screens of the catalogue. The generated class passes its own
/// screen, a constant; the base is shared by every loader of a family, so that the
/// 1011 classes add nothing but their names.
template <class Base>
class Opener : public Base {
protected:
    void open(ScreenId screen) { this->host().request_screen(entry(screen).name); }
};

/// The hold-to-open behaviour: fires the `onLongClick` listeners once the frame times,
/// summed in single precision since the press, reach `requiredHoldTime`.
template <class Base>
class HoldLoader : public Base {
public:
    void on_pointer_down(const host::PointerData& /*pointer*/) override { pointerDown = true; }
    void on_pointer_up(const host::PointerData& /*pointer*/) override { clear(); }
    void on_reset() override { clear(); }

    void step() override {
        if (!pointerDown) return;
        pointerDownTimer += this->host().frame_time();
        if (pointerDownTimer < requiredHoldTime) return;
        onLongClick.invoke(this->host());
        // The listeners only left requests, so this loader is still here to go idle.
        clear();
    }

    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    /// Not held, the step does nothing.
    [[nodiscard]] const bool* step_gate() const noexcept override { return &pointerDown; }

    /// Whether a pointer holds the control.
    [[nodiscard]] bool held() const noexcept { return pointerDown; }
    /// Frame time summed since the press; 0 whenever not held.
    [[nodiscard]] float held_time() const noexcept { return pointerDownTimer; }
    [[nodiscard]] float required_hold_time() const noexcept { return requiredHoldTime; }

private:
    void clear() noexcept {
        pointerDownTimer = 0.0F;
        pointerDown = false;
    }

    bool pointerDown = false;
    float pointerDownTimer = 0.0F;
    const float requiredHoldTime = 0.5F;

public:
    /// What a hold that reaches the threshold invokes; the screen content fills it.
    host::ListenerList onLongClick;
};

/// The base of Loader_<screen>: its family's behaviour over its instancing base.
template <class Self, ScreenId Screen>
using LoaderBase = std::conditional_t<entry(Screen).family == LoaderFamily::hold,
                                      HoldLoader<Opener<InstancingBase<Self, Screen>>>,
                                      Opener<InstancingBase<Self, Screen>>>;

} // namespace detail

/// Back_to_<screen>: in the frame in which the back key is released, asks for its screen.
/// The target is fixed by the generated class's constructor.
class BackHandler : public host::Component {
public:
    [[nodiscard]] ScreenId target() const noexcept { return target_; }

    void step() override {
        if (!host().key_released(back_key)) return;
        host().request_screen(entry(target_).name);
    }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    [[nodiscard]] const bool* step_gate() const noexcept override { return host().key_release_gate(); }

protected:
    explicit BackHandler(ScreenId target) noexcept : target_(target) {}

private:
    const ScreenId target_;
};

} // namespace navigation
