// A long label in the window: drawn with the glyphs Dear ImGui would draw for it, only those
// in sight, and a frame with a label of many thousand glyphs renders instead of failing
// Dear ImGui's 16-bit vertex index assertion; a screen's own material is drawn in content
// order, its pictures in their shape.
#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/draw.hpp"
#include "app/window/fonts.hpp"
#include "app/window/keyboard.hpp"
#include "app/window/pointer.hpp"
#include "view/screen_view.hpp"
#include "app/window/wrapped_text.hpp"
#include "content/reader.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace app::window {
namespace {

constexpr ImU32 white = 0xFFFFFFFF;
constexpr float font_size = 18.0F;

/// A Dear ImGui context with the window's body font, in a frame, as the SDL renderer sets
/// it up (it draws meshes of more than 64K vertices through VtxOffset).
/// A painter over SDL's software renderer (no display), the atlas rebuilt with its fonts.
/// Each frame is begun by the test; one is begun at the end for the fixture's EndFrame.
class SoftwarePainter {
public:
    SoftwarePainter() {
        ImGui::EndFrame(); // the painter adds its fonts before the atlas is built
        ImGui::GetIO().Fonts->Clear();
        EXPECT_EQ(SDL_Init(0), 0) << SDL_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 420, 860, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        EXPECT_NE(renderer_, nullptr) << SDL_GetError();
        painter_ = std::make_unique<ScreenPainter>(1.0F, renderer_);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~SoftwarePainter() {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
        SDL_Quit();
        ImGui::NewFrame(); // for the fixture's EndFrame
    }
    SoftwarePainter(const SoftwarePainter&) = delete;
    SoftwarePainter& operator=(const SoftwarePainter&) = delete;
    [[nodiscard]] ScreenPainter& painter() { return *painter_; }

private:
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ScreenPainter> painter_;
};

class ImGuiFrame : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(420.0F, 860.0F);
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.IniFilename = nullptr;
        font_ = add_fonts(*io.Fonts, font_size, 24.0F).body;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }

    /// An empty draw list of this frame, clipped to `clip`.
    [[nodiscard]] std::unique_ptr<ImDrawList> list(const ImVec4& clip) const {
        auto drawn = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        drawn->_ResetForNewFrame();
        drawn->PushTextureID(ImGui::GetIO().Fonts->TexID);
        drawn->PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w));
        return drawn;
    }

    ImGuiContext* context_ = nullptr;
    ImFont* font_ = nullptr;
};

std::vector<float> vertices_of(const ImDrawList& list) {
    std::vector<float> values;
    for (const ImDrawVert& v : list.VtxBuffer)
        values.insert(values.end(), {v.pos.x, v.pos.y, v.uv.x, v.uv.y});
    return values;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST_F(ImGuiFrame, WrappedLabelHasTheGlyphsOfTheWholeTextInsideTheClip) {
    const std::string words = repeated("lorem ipsum dolor sit amet, ", 300);
    const std::string cyrillic = repeated("Уроки и упражнения ", 200);
    const std::string no_blanks(6000, 'x');
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "line " + std::to_string(i) + (i % 3 == 0 ? "\n\n" : " \n");
    const std::string blanks_at_wraps = repeated("word          \t  ", 500);
    struct Case {
        const char* name;
        const std::string& text;
        ImVec2 at;
        float wrap;
        ImVec4 clip;
    };
    const Case cases[] = {
        {"words, clip over the start", words, ImVec2(20.0F, 30.0F), 360.0F, ImVec4(0, 0, 420, 860)},
        {"words, clip far down", words, ImVec2(20.0F, -3000.0F), 360.0F, ImVec4(0, 100, 420, 860)},
        {"words, fractional start", words, ImVec2(20.6F, -2017.4F), 355.5F, ImVec4(10, 90, 400, 700)},
        {"words, clip past the end", words, ImVec2(20.0F, -90000.0F), 360.0F, ImVec4(0, 0, 420, 860)},
        {"words, clip above the text", words, ImVec2(20.0F, 1000.0F), 360.0F, ImVec4(0, 0, 420, 860)},
        {"Cyrillic, clip in the middle", cyrillic, ImVec2(14.0F, -1500.0F), 300.0F, ImVec4(0, 50, 420, 800)},
        {"no blanks, clip in the middle", no_blanks, ImVec2(14.0F, -2000.0F), 300.0F,
         ImVec4(0, 50, 420, 800)},
        {"newlines, clip in the middle", lines, ImVec2(14.0F, -3000.0F), 300.0F, ImVec4(0, 50, 420, 800)},
        {"blanks at the wraps", blanks_at_wraps, ImVec2(14.0F, -2500.0F), 200.0F, ImVec4(0, 50, 420, 800)},
        {"a narrow wrap", words, ImVec2(14.0F, -9000.0F), 5.0F, ImVec4(0, 50, 420, 800)},
        {"no wrap", lines, ImVec2(14.0F, -3000.0F), 0.0F, ImVec4(0, 50, 420, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto whole = list(c.clip);
        whole->AddText(font_, font_size, c.at, white, c.text.data(), c.text.data() + c.text.size(), c.wrap,
                       &c.clip);
        const auto part = list(c.clip);
        add_wrapped_text(*part, *font_, font_size, c.at, white, c.text, c.wrap, c.clip);
        EXPECT_EQ(vertices_of(*part), vertices_of(*whole));
    }
}

TEST_F(ImGuiFrame, LongLabelHandsOverOnlyTheLinesInSight) {
    const std::string label = repeated("word ", 40000);
    const ImVec4 clip(0.0F, 0.0F, 420.0F, 860.0F);
    for (const float top : {10.0F, -40000.0F}) {
        SCOPED_TRACE(top);
        const auto part = list(clip);
        add_wrapped_text(*part, *font_, font_size, ImVec2(14.0F, top), white, label, 380.0F, clip);
        EXPECT_GT(part->VtxBuffer.Size, 0);
        // A screenful is some 48 lines of some 60 glyphs; the reserve is for what was handed over.
        EXPECT_LT(part->VtxBuffer.Size, 4 * 48 * 80);
        EXPECT_LT(part->VtxBuffer.Capacity, 65536);
    }
}

TEST_F(ImGuiFrame, ScreenWithALabelOfManyThousandGlyphsRenders) {
    const std::string label(20000, 'x');
    const std::string document =
        R"({"start": "main_menu", "screens": {"main_menu": [{"name": "info", "label": ")" + label +
        R"(", "components": [{"class": "Loader_info"}], "activate": ["Loader_info.Load_info"]}], "info": []}})";
    content::ReadResult read = content::read_content(document);
    ASSERT_TRUE(read.content);
    content::Stage stage(*read.content);
    host::Runtime host{&stage};
    ASSERT_TRUE(host.start("main_menu"));
    SoftwarePainter software;
    ScreenPainter& painter = software.painter();
    const view::ScreenView view = view::make_screen_view(stage, host);
    view::PressRule presses{host};
    PointerTracker pointers{presses, 8.0F};
    KeyboardFocus keys{presses};
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        const FrameOutput out =
            painter.draw(FrameInput{view, 1, host, pointers, keys, 0.0F, std::nullopt, false, false, {}});
        EXPECT_EQ(out.drawn.size(), 1U);
        ImGui::Render(); // checks that no draw command indexes more than 65,536 vertices
        ASSERT_NE(ImGui::GetDrawData(), nullptr);
        EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
        painter.end_frame();
    }
}

TEST_F(ImGuiFrame, ScreenMaterialIsDrawnInContentOrderAndPicturesKeepTheirShape) {
    const std::string document = R"({"start": "main_menu", "screens": {
      "main_menu": {"title": "Welcome", "objects": [
        {"name": "banner", "picture": "wide.png", "alt": "A wide picture"},
        {"name": "intro", "text": "A paragraph, long enough to wrap to a second line in the column of the window."},
        {"name": "menu", "label": "Where to go", "children": [
          {"name": "info", "label": "Info", "components": [{"class": "Loader_info"}], "activate": ["Loader_info.Load_info"]},
          {"name": "small", "picture": "small.png", "alt": "Small",
           "components": [{"class": "Loader_ltr_01", "onLongClick": ["Loader_ltr_01.Load_ltr_01"]}]}
        ]}]},
      "info": [], "ltr_01": []}})";
    content::ReadResult read = content::read_content(document);
    ASSERT_TRUE(read.content);
    const content::PictureTable pictures = {{"wide.png", {content::PictureInfo::Format::Png, 1000, 500}},
                                            {"small.png", {content::PictureInfo::Format::Png, 100, 50}}};
    content::Stage stage(*read.content);
    host::Runtime host{&stage};
    ASSERT_TRUE(host.start("main_menu"));
    SoftwarePainter software;
    const view::ScreenView view = view::make_screen_view(stage, host, &pictures);
    view::PressRule presses{host};
    PointerTracker pointers{presses, 8.0F};
    KeyboardFocus keys{presses};
    const FrameInput in{view, 1, host, pointers, keys, 0.0F, std::nullopt, false, false, {}};
    ImGui::NewFrame();
    const FrameOutput out = software.painter().draw(in);
    ImGui::Render();
    std::vector<std::string> order;
    for (const MaterialRect& item : out.material)
        order.push_back(std::string(item.kind) + ":" + std::to_string(item.item));
    EXPECT_EQ(order, (std::vector<std::string>{"picture:0", "text:1", "heading:2"}));
    ASSERT_EQ(out.material.size(), 3U);
    // As wide as the column, its shape kept; the paragraph wraps; the rows do not overlap.
    const Rect banner = out.material[0].rect;
    EXPECT_NEAR(banner.height * 2.0F, banner.width, 1.0F);
    EXPECT_GT(banner.width, 300.0F);
    const Rect intro = out.material[1].rect;
    EXPECT_GE(intro.y, banner.y + banner.height);
    EXPECT_GT(intro.height, 30.0F) << "two lines at least";
    // The two controls follow the heading, in content order; the picture control holds its
    // picture (never wider than its 100 pixels) over its label.
    ASSERT_EQ(out.drawn.size(), 2U);
    EXPECT_EQ(view.controls[out.rows[0]].name, "info");
    EXPECT_EQ(view.controls[out.rows[1]].name, "small");
    EXPECT_GT(out.drawn[0].rect.y, out.material[2].rect.y);
    EXPECT_GE(out.drawn[1].rect.height, 50.0F + 48.0F);
    software.painter().end_frame();
}

} // namespace
} // namespace app::window
