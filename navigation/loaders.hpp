// The classes that content puts on screens: Loader_<screen> for every screen,
// Back_to_<screen> for every back-key target, and Exit.
#pragma once

#include "navigation/classes.hpp"
#include "navigation/loader_bases.hpp"

namespace navigation {

#define SCREEN(name, instancing, back)                                                                 \
    class Loader_##name final : public detail::LoaderBase<Loader_##name, ScreenId::name> {             \
    public:                                                                                            \
        static constexpr ScreenId screen = ScreenId::name;                                             \
        Loader_##name() noexcept : detail::LoaderBase<Loader_##name, ScreenId::name>(loader_class(screen)) {} \
        void Load_##name() { this->load(); }                                                           \
    };
#include "navigation/screens.def"

#define NAVIGATION_BACK_HANDLER_Back(name)                                       \
    class Back_to_##name final : public BackHandler {                            \
    public:                                                                      \
        static constexpr ScreenId screen = ScreenId::name;                       \
        Back_to_##name() noexcept : BackHandler(back_handler_class(screen)) {}   \
    };
#define NAVIGATION_BACK_HANDLER_NoBack(name)
#define SCREEN(name, instancing, back) NAVIGATION_BACK_HANDLER_##back(name)
#include "navigation/screens.def"
#undef NAVIGATION_BACK_HANDLER_Back
#undef NAVIGATION_BACK_HANDLER_NoBack

/// Exit: in the frame in which the back key is released, asks the app to quit, then logs "Quit".
class Exit final : public host::Component {
public:
    static constexpr std::string_view log_text = "Quit";

    void step() override {
        if (!host().key_released(back_key)) return;
        host().request_quit();
        host().log(host::LogLevel::Info, log_text);
    }
    [[nodiscard]] host::Stepping stepping() const noexcept override { return host::Stepping::EveryFrame; }
    [[nodiscard]] const bool* step_gate() const noexcept override { return host().key_release_gate(); }
};

} // namespace navigation
