// A window without a display: a runtime on some content, whose open screen's buttons are
// laid out in a column of 100-pixel rows, for the window's input and view tests.
#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/pointer.hpp"
#include "content/default_content.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "view/press_rule.hpp"
#include "view/screen_view.hpp"

namespace app::window::testing {

class TestWindow {
public:
    static constexpr float row_height = 100.0F;
    static constexpr float row_width = 400.0F;
    static constexpr float drag_distance = 8.0F;
    static constexpr Point nowhere{200.0F, 1.0e6F};
    static constexpr PointerKey mouse{};
    static constexpr PointerKey finger(std::int64_t id) {
        return PointerKey{PointerKey::Kind::Finger, 1, id};
    }

    explicit TestWindow(std::string_view screen, const content::Content& content = content::default_content())
        : stage(content) {
        EXPECT_TRUE(host.start(screen)) << "no screen " << screen;
        lay_out();
    }

    /// The buttons of the open screen, one row each, as the window would give them.
    void lay_out() {
        std::vector<ControlRect> rects;
        float y = 0.0F;
        for (const view::ControlView& control : view::make_screen_view(stage, host).controls) {
            rects.push_back(ControlRect{control.object, Rect{0.0F, y, row_width, row_height}});
            y += row_height;
        }
        pointers.set_layout(std::move(rects));
    }

    /// The middle of the named control's row.
    [[nodiscard]] Point on(std::string_view control) const {
        const auto found = stage.find_control(host, control);
        EXPECT_TRUE(found) << "no control " << control;
        for (const ControlRect& rect : pointers.layout()) {
            if (found && rect.object == found->object) {
                return Point{rect.rect.x + rect.rect.width / 2.0F, rect.rect.y + rect.rect.height / 2.0F};
            }
        }
        ADD_FAILURE() << control << " has no button";
        return nowhere;
    }

    void frames(int count, float frame_time = 1.0F / 60.0F) {
        for (int i = 0; i < count; ++i)
            host.run_frame(frame_time);
    }

    /// The screens asked for so far, in order.
    [[nodiscard]] std::vector<std::string> opened() const {
        std::vector<std::string> names;
        for (const host::Event& event : host.record()) {
            if (event.kind == host::EventKind::Open) names.emplace_back(event.text);
        }
        return names;
    }

    content::Stage stage;
    host::Runtime host{&stage};
    view::PressRule presses{host};
    PointerTracker pointers{presses, drag_distance};
};

using Names = std::vector<std::string>;

} // namespace app::window::testing
