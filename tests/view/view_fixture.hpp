// A screen without any front end: a runtime on some content, its press rule, and the view of
// the open screen, for the view's tests.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "content/binder.hpp"
#include "content/default_content.hpp"
#include "content/reader.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "view/press_rule.hpp"
#include "view/screen_view.hpp"

namespace view::testing {

using Names = std::vector<std::string>;

/// A content document read and bound, or a failed test.
inline content::Content read(std::string_view document) {
    content::ReadResult read = content::read_content(document);
    EXPECT_TRUE(read.content) << (read.diagnostics.empty() ? "" : read.diagnostics.front().message);
    return read.content ? std::move(*read.content) : content::Content{};
}

class TestScreen {
public:
    explicit TestScreen(std::string_view screen, const content::Content& content = content::default_content(),
                        const content::PictureTable* pictures = nullptr)
        : stage(content), pictures_(pictures) {
        EXPECT_TRUE(host.start(screen)) << "no screen " << screen;
    }

    [[nodiscard]] ScreenView view() const { return make_screen_view(stage, host, pictures_); }

    /// The control of that name on the open screen.
    [[nodiscard]] host::ObjectId control(std::string_view name) const {
        const auto found = stage.find_control(host, name);
        EXPECT_TRUE(found) << "no control " << name;
        return found ? found->object : host::ObjectId{};
    }

    void frames(int count, float frame_time = 1.0F / 60.0F) {
        for (int i = 0; i < count; ++i) host.run_frame(frame_time);
    }

    /// The screens asked for so far, in order.
    [[nodiscard]] Names opened() const {
        Names names;
        for (const host::Event& event : host.record()) {
            if (event.kind == host::EventKind::Open) names.emplace_back(event.text);
        }
        return names;
    }

    content::Stage stage;
    host::Runtime host{&stage};
    PressRule presses{host};

private:
    const content::PictureTable* pictures_;
};

} // namespace view::testing
