// The stage: bound content as the runtime's screen source, and the controls of the screen
// that is open, by name, for the front ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "content/model.hpp"
#include "host/runtime.hpp"
#include "host/screen_plan.hpp"

namespace content {

/// A control of the open screen: a live object that carries a component or an activation.
struct Control {
    host::ObjectId object;
    std::string_view name;
    std::string_view label;
    bool kept = false;
    bool taps = false;  ///< a tap calls something: its `activate` list is not empty
    bool holds = false; ///< a hold calls something: a hold loader of it has a bound `onLongClick`
};

/// Builds screens from bound content (see bind); the content must outlive the stage and stay as
/// it is while the stage lives (a content loaded again gets a stage of its own).
class Stage final : public host::ScreenSource {
public:
    explicit Stage(const Content& content) : content_(&content) {}
    /// A stage on the built-in content that makes and binds each screen when it is first
    /// built (see default_screen), instead of the whole content at once.
    [[nodiscard]] static Stage built_in() { return Stage(nullptr); }

    [[nodiscard]] bool has_screen(std::string_view name) const override;
    /// The screen of that name (its title and objects), or nullptr.
    [[nodiscard]] const ScreenSpec* screen(std::string_view name) const;
    void build_screen(std::string_view name, host::Runtime& host) override;

    /// The controls of the open screen in content order, kept objects first.
    [[nodiscard]] std::vector<Control> controls(const host::Runtime& host) const;
    /// The control of that name on the open screen (kept objects included, and first), if any.
    /// After the first look-up on a screen, each one costs the same however many controls it has.
    [[nodiscard]] std::optional<Control> find_control(const host::Runtime& host, std::string_view name) const;
    /// The same among the screen's own objects only: a kept object of that name is left out.
    [[nodiscard]] std::optional<Control> find_screen_control(const host::Runtime& host, std::string_view name) const;
    /// The content that made an object, or nullptr for objects that the content did not make.
    [[nodiscard]] const ObjectSpec* spec_of(host::ObjectId object) const noexcept;

private:
    /// What building a screen needs from its content, worked out when the screen is built and
    /// kept for the next builds of it (see kept_plans): the content does not change under a stage.
    struct Plan {
        const ScreenSpec* screen = nullptr; ///< the screen planned, nullptr for none yet
        std::uint64_t used = 0;             ///< when it was last built from, in builds of this stage
        struct Setting {
            std::uint32_t component;
            bool value;
            bool* (*setting)(host::Component&);
        };
        // Everything a build reads lies in the screen plan's arrays, the class entries' functions
        // included: a build of many controls of as many classes walks them in order and touches
        // neither the content nor the registry. Its objects are depth first, in content order,
        // each one's source its spec.
        host::ScreenPlan made;
        std::vector<Setting> dont_destroy;

        /// Empties the plan, keeping its room for the next screen.
        void clear() noexcept;
    };
    /// How many screens' plans are kept: the screen open and the one before, so that going
    /// back and forth plans nothing again, while a walk through many screens keeps no more
    /// than two plans of memory.
    static constexpr std::size_t kept_plans = 2;
    [[nodiscard]] const Plan& plan_of(const ScreenSpec& screen);
    static void add_to_plan(Plan& plan, const ObjectSpec& spec, std::uint32_t parent);

    struct TextHash {
        using is_transparent = void; // looked up by string_view, without a copy
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    /// The first control of a name, and the first that is no kept object.
    struct Named {
        std::optional<Control> first;
        std::optional<Control> own;
    };
    [[nodiscard]] const Named* named(const host::Runtime& host, std::string_view name) const;

    explicit Stage(const Content* content) : content_(content) {}

    const Content* content_; ///< nullptr: the built-in content, a screen at a time
    const host::Runtime* host_ = nullptr; ///< the runtime of the last build, whose objects spec_of knows
    std::array<Plan, kept_plans> plans_{};
    std::uint64_t builds_ = 0;
    // The components the runtime made from a plan, kept for the room.
    std::vector<host::Component*> made_components_;
    /// The controls of the open screen by name, made at the first look-up after a build.
    mutable std::unordered_map<std::string, Named, TextHash, std::equal_to<>> by_name_;
    mutable bool by_name_stale_ = true;
};

} // namespace content
