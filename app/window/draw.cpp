// Drawing a screen with Dear ImGui. Every size is a multiple of the scale, so the same
// layout suits a desktop window and a phone's screen.
#include "app/window/draw.hpp"

#include <algorithm>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"

namespace app::window {
namespace {

// Dear ImGui's built-in font (ProggyClean) is drawn on a 13-pixel grid.
constexpr float font_grid = 13.0F;

// Sizes at scale 1.
constexpr float padding = 10.0F;
constexpr float button_height = 34.0F;
constexpr float button_gap = 6.0F;
constexpr float label_inset = 10.0F;
constexpr float rounding = 5.0F;

// Colours, as 0xAABBGGRR.
constexpr ImU32 background = 0xFF30241E;
constexpr ImU32 text = 0xFFF0F0F0;
constexpr ImU32 dim_text = 0xFFB8A8A0;
constexpr ImU32 button_idle = 0xFF523B2F;
constexpr ImU32 button_hovered = 0xFF66483A;
constexpr ImU32 button_pressed = 0xFF855D4A;
constexpr ImU32 kept_idle = 0xFF3F4A2F;
constexpr ImU32 kept_pressed = 0xFF53633F;
constexpr ImU32 hold_fill = 0xC02E8AD0;

ImU32 button_colour(const ButtonView& button, bool pressed, bool hovered) {
    if (button.kept) return pressed ? kept_pressed : kept_idle;
    if (pressed) return button_pressed;
    return hovered ? button_hovered : button_idle;
}

Rect intersect(ImVec2 min, ImVec2 max, ImVec2 clip_min, ImVec2 clip_max) {
    const float left = std::max(min.x, clip_min.x);
    const float top = std::max(min.y, clip_min.y);
    const float right = std::min(max.x, clip_max.x);
    const float bottom = std::min(max.y, clip_max.y);
    return Rect{left, top, std::max(0.0F, right - left), std::max(0.0F, bottom - top)};
}

} // namespace

ScreenPainter::ScreenPainter(float scale) : scale_(scale) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig body;
    body.SizePixels = std::round(font_grid * scale);
    body_ = io.Fonts->AddFontDefault(&body);
    ImFontConfig title;
    title.SizePixels = std::round(font_grid * scale * 1.5F);
    title_ = io.Fonts->AddFontDefault(&title);

    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(padding, padding);
    style.ItemSpacing = ImVec2(button_gap, button_gap);
    style.WindowBorderSize = 0.0F;
    style.ChildBorderSize = 0.0F;
    style.ScrollbarSize = 8.0F;
    style.ScrollbarRounding = rounding;
    style.ScaleAllSizes(scale);
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(background);
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.0F, 0.0F, 0.0F, 0.0F);
    style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(text);
}

std::vector<ControlRect> ScreenPainter::draw(const ScreenView& view, const PointerTracker& pointers,
                                             float scroll_by, bool new_screen) {
    std::vector<ControlRect> drawn;
    drawn.reserve(view.buttons.size());

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    constexpr ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    ImGui::Begin("screen", nullptr, fixed);

    // A long name falls back to the body font rather than run off the screen.
    ImGui::PushFont(title_);
    if (ImGui::CalcTextSize(view.title.data(), view.title.data() + view.title.size()).x >
        ImGui::GetContentRegionAvail().x) {
        ImGui::PopFont();
        ImGui::PushFont(body_);
    }
    ImGui::TextUnformatted(view.title.data(), view.title.data() + view.title.size());
    ImGui::PopFont();
    ImGui::PushFont(body_);
    ImGui::PushStyleColor(ImGuiCol_Text, dim_text);
    // Wrapped: "back to" a long screen name needs two lines in a narrow window.
    ImGui::PushTextWrapPos(0.0F);
    ImGui::TextUnformatted(view.back_hint.empty() ? " " : view.back_hint.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Separator();

    if (new_screen) {
        ImGui::SetNextWindowScroll(ImVec2(-1.0F, 0.0F));
    } else if (scroll_by != 0.0F) {
        ImGui::SetNextWindowScroll(ImVec2(-1.0F, std::max(0.0F, scroll_y_ - scroll_by)));
    }
    ImGui::BeginChild("controls", ImVec2(0.0F, 0.0F), false, ImGuiWindowFlags_NoNav);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = draw_list->GetClipRectMin();
    const ImVec2 clip_max = draw_list->GetClipRectMax();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = std::round(button_height * scale_);
    const float inset = std::round(label_inset * scale_);
    const float corner = rounding * scale_;
    const ImVec2 caption_size = ImGui::CalcTextSize("hold");
    if (view.buttons.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, dim_text);
        ImGui::TextUnformatted("Nothing to press on this screen.");
        ImGui::PopStyleColor();
    }
    for (const ButtonView& button : view.buttons) {
        ImGui::Dummy(ImVec2(width, height));
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        const bool pressed = pointers.pressing(button.object);
        draw_list->AddRectFilled(min, max, button_colour(button, pressed, ImGui::IsItemHovered()), corner);
        if (button.held) {
            const float fill = min.x + (max.x - min.x) * button.progress;
            draw_list->AddRectFilled(min, ImVec2(fill, max.y), hold_fill, corner);
        }
        const float text_y = min.y + (height - ImGui::GetFontSize()) / 2.0F;
        float label_end = max.x - inset;
        if (button.hold) {
            const float caption_x = max.x - inset - caption_size.x;
            draw_list->AddText(ImVec2(caption_x, text_y), dim_text, "hold");
            label_end = caption_x - inset;
        }
        ImGui::RenderTextEllipsis(draw_list, ImVec2(min.x + inset, text_y), ImVec2(label_end, max.y),
                                  label_end, label_end, button.label.data(),
                                  button.label.data() + button.label.size(), nullptr);
        const Rect seen = intersect(min, max, clip_min, clip_max);
        if (!seen.empty()) drawn.push_back(ControlRect{button.object, seen});
    }
    scroll_y_ = ImGui::GetScrollY();
    ImGui::EndChild();
    ImGui::PopFont();
    ImGui::End();
    return drawn;
}

} // namespace app::window
