// Drawing a screen with Dear ImGui. Every size is a multiple of the scale, so the same
// layout suits a desktop window and a phone's screen. Only the buttons in sight are drawn:
// the column is measured once a screen (and again when the width changes), and each frame
// finds the rows in view by a binary search.
//
// [SECTION] Style      sizes and colours
// [SECTION] Top bar    the back button and the title
// [SECTION] Buttons    the column of controls
// [SECTION] Notice     a link that the system could not open
#include "app/window/draw.hpp"

#include <algorithm>
#include <cmath>

#include "app/window/fonts.hpp"
#include "app/window/wrapped_text.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace app::window {
namespace {

// [SECTION] Style

// Sizes at scale 1, in pixels: at a phone's 160 dpi these are its density-independent
// pixels, so a button is a 48-pixel touch target with 18-pixel text.
constexpr float body_text = 18.0F;
constexpr float title_text = 24.0F;
constexpr float padding = 12.0F;
constexpr float button_height = 48.0F;
constexpr float button_gap = 8.0F;
constexpr float label_inset = 14.0F;
constexpr float label_padding = 10.0F; ///< above and below a label of several lines
constexpr float rounding = 6.0F;
constexpr float focus_ring = 3.0F;
constexpr float scrollbar = 8.0F;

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
constexpr ImU32 focus_colour = 0xFFFFC640;
constexpr ImU32 notice_background = 0xFF24306A;

constexpr std::size_t no_row = static_cast<std::size_t>(-1);

ImU32 button_colour(bool kept, bool pressed, bool hovered) {
    if (kept) return pressed ? kept_pressed : kept_idle;
    if (pressed) return button_pressed;
    return hovered ? button_hovered : button_idle;
}

Rect visible_part(ImVec2 min, ImVec2 max, ImVec2 clip_min, ImVec2 clip_max) {
    const float left = std::max(min.x, clip_min.x);
    const float top = std::max(min.y, clip_min.y);
    const float right = std::min(max.x, clip_max.x);
    const float bottom = std::min(max.y, clip_max.y);
    return Rect{left, top, std::max(0.0F, right - left), std::max(0.0F, bottom - top)};
}

std::string_view caption_of(const ButtonView& button) {
    if (button.hold) return "hold";
    if (button.link) return "link \u2197";
    return {};
}

ImVec2 text_size(std::string_view line, float wrap_width = -1.0F) {
    return ImGui::CalcTextSize(line.data(), line.data() + line.size(), false, wrap_width);
}

void wrapped_text(std::string_view line, ImU32 colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::PushTextWrapPos(0.0F);
    ImGui::TextUnformatted(line.data(), line.data() + line.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

/// One pressable shape: filled, with its label, a focus ring when focused, and its visible
/// part returned.
struct Shape {
    ImVec2 min;
    ImVec2 max;
    bool kept = false;
    bool pressed = false;
    bool focused = false;
};

void fill(ImDrawList& draw_list, const Shape& shape, float corner, float ring) {
    const bool hovered = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(shape.min, shape.max);
    draw_list.AddRectFilled(shape.min, shape.max, button_colour(shape.kept, shape.pressed, hovered), corner);
    if (shape.focused) {
        const ImVec2 inset(ring / 2.0F, ring / 2.0F);
        draw_list.AddRect(ImVec2(shape.min.x + inset.x, shape.min.y + inset.y),
                          ImVec2(shape.max.x - inset.x, shape.max.y - inset.y), focus_colour, corner, 0, ring);
    }
}

} // namespace

ScreenPainter::ScreenPainter(float scale) : scale_(scale) {
    ImGuiIO& io = ImGui::GetIO();
    const Fonts fonts = add_fonts(*io.Fonts, std::round(body_text * scale), std::round(title_text * scale));
    body_ = fonts.body;
    title_ = fonts.title;
    font_problem_ = fonts.problem;

    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(padding, padding);
    style.ItemSpacing = ImVec2(button_gap, button_gap);
    style.FramePadding = ImVec2(label_inset, label_padding);
    style.FrameRounding = rounding;
    style.WindowBorderSize = 0.0F;
    style.ChildBorderSize = 0.0F;
    style.ScrollbarSize = scrollbar;
    style.ScrollbarRounding = rounding;
    style.ScaleAllSizes(scale);
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(background);
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.0F, 0.0F, 0.0F, 0.0F);
    style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(text);
    style.Colors[ImGuiCol_Button] = ImGui::ColorConvertU32ToFloat4(button_idle);
    style.Colors[ImGuiCol_ButtonHovered] = ImGui::ColorConvertU32ToFloat4(button_hovered);
    style.Colors[ImGuiCol_ButtonActive] = ImGui::ColorConvertU32ToFloat4(button_pressed);
}

void ScreenPainter::measure(const ScreenView& view, float width) {
    const float inset = std::round(label_inset * scale_);
    const float least = std::round(button_height * scale_);
    const float room = std::round(label_padding * scale_);
    std::vector<float> heights;
    heights.reserve(view.buttons.size());
    for (const ButtonView& button : view.buttons) {
        const std::string_view caption = caption_of(button);
        const float caption_width = caption.empty() ? 0.0F : text_size(caption).x + inset;
        const float wrap = std::max(1.0F, width - 2.0F * inset - caption_width);
        heights.push_back(std::max(least, std::ceil(text_size(button.label, wrap).y) + 2.0F * room));
    }
    column_.lay_out(heights, std::round(button_gap * scale_));
}

FrameOutput ScreenPainter::draw(const FrameInput& in) {
    FrameOutput out;
    const ScreenView& view = in.view;
    const float inset = std::round(label_inset * scale_);
    const float corner = rounding * scale_;
    const float ring = std::max(1.0F, std::round(focus_ring * scale_));
    const bool has_back = view.back.does == BackKey::Does::Returns;
    const std::optional<std::size_t> focus = in.focus_ring ? in.keys.focus() : std::nullopt;
    const auto focused_row = [&]() -> std::size_t {
        if (!focus || (has_back && *focus == 0)) return no_row;
        return *focus - (has_back ? 1 : 0);
    }();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    constexpr ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    ImGui::Begin("screen", nullptr, fixed);
    ImGui::PushFont(body_);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    // [SECTION] Top bar

    if (has_back) {
        const std::string label = "\u2190  " + std::string(view.back.to);
        const ImVec2 size(text_size(label).x + 2.0F * inset, std::round(button_height * scale_));
        ImGui::Dummy(size);
        const Shape shape{ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false,
                          in.pointers.pressing(Target{{}, true}) || in.keys.pressing(Target{{}, true}),
                          focus && *focus == 0};
        fill(*draw_list, shape, corner, ring);
        draw_list->AddText(ImVec2(shape.min.x + inset, shape.min.y + (size.y - ImGui::GetFontSize()) / 2.0F), text,
                           label.c_str());
        out.drawn.push_back(ControlRect{{}, Rect{shape.min.x, shape.min.y, size.x, size.y}, true});
        out.rows.push_back(no_row);
    }
    ImGui::PushFont(title_);
    wrapped_text(view.title, text);
    ImGui::PopFont();
    if (view.back.does == BackKey::Does::Quits) wrapped_text("The back key (Esc) quits.", dim_text);
    ImGui::Separator();

    // [SECTION] Notice: measured first, since the column takes the room above it.

    const std::string_view notice_head = "This link could not be opened here:";
    const std::string_view no_way_back = "This screen has no way back";
    float notice_height = 0.0F;
    if (in.no_way_back) {
        const float wrap = ImGui::GetContentRegionAvail().x;
        notice_height += text_size(no_way_back, wrap).y + ImGui::GetStyle().ItemSpacing.y;
    }
    if (!in.failed_link.empty()) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float wrap = ImGui::GetContentRegionAvail().x - 2.0F * style.WindowPadding.x;
        notice_height += text_size(notice_head, wrap).y + text_size(in.failed_link, wrap).y + ImGui::GetFrameHeight() +
                        2.0F * style.ItemSpacing.y + 2.0F * style.WindowPadding.y + style.ItemSpacing.y;
    }

    // [SECTION] Buttons

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float bar = ImGui::GetStyle().ScrollbarSize;
    // The scrollbar's room is kept whether it shows or not, so rows keep their width.
    const float width = std::max(1.0F, avail.x - bar - ImGui::GetStyle().ItemSpacing.x / 2.0F);
    const float view_height = std::max(1.0F, avail.y - notice_height);
    if (in.view_version != measured_version_ || width != measured_width_) {
        measure(view, width);
        measured_version_ = in.view_version;
        measured_width_ = width;
    }
    float scroll = scroll_y_;
    bool set_scroll = false;
    if (in.scroll_to) {
        scroll = *in.scroll_to;
        set_scroll = true;
    }
    if (in.drag != 0.0F) {
        scroll -= in.drag;
        set_scroll = true;
    }
    if (in.show_focus && focused_row != no_row && focused_row < column_.size()) {
        scroll = column_.scroll_to_show(focused_row, scroll, view_height);
        set_scroll = true;
    }
    if (set_scroll) ImGui::SetNextWindowScroll(ImVec2(-1.0F, column_.clamp_scroll(scroll, view_height)));
    // Told before the child begins, so that a scroll set on the first frame of a screen is
    // held to this screen's length, not to the last one's.
    ImGui::SetNextWindowContentSize(ImVec2(width, column_.extent()));
    ImGui::BeginChild("controls", ImVec2(0.0F, view_height), false, ImGuiWindowFlags_NoNav);
    ImDrawList* rows = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = rows->GetClipRectMin();
    const ImVec2 clip_max = rows->GetClipRectMax();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    scroll = ImGui::GetScrollY();
    if (view.buttons.empty()) wrapped_text("Nothing to press on this screen.", dim_text);
    const Column::Rows in_view = column_.in_view(scroll, ImGui::GetWindowHeight());
    for (std::size_t row = in_view.first; row < in_view.last && row < view.buttons.size(); ++row) {
        const ButtonView& button = view.buttons[row];
        const Target target{button.object};
        const Shape shape{ImVec2(origin.x, origin.y + column_.top(row)),
                          ImVec2(origin.x + width, origin.y + column_.top(row) + column_.height(row)), button.kept,
                          in.pointers.pressing(target) || in.keys.pressing(target), row == focused_row};
        fill(*rows, shape, corner, ring);
        if (const HoldProgress hold = hold_progress(in.host, button); hold.held) {
            out.any_held = true;
            const float end = shape.min.x + (shape.max.x - shape.min.x) * hold.fraction;
            rows->AddRectFilled(shape.min, ImVec2(end, shape.max.y), hold_fill, corner);
        }
        const std::string_view caption = caption_of(button);
        float label_end = shape.max.x - inset;
        if (!caption.empty()) {
            const ImVec2 size = text_size(caption);
            const float x = shape.max.x - inset - size.x;
            rows->AddText(ImVec2(x, shape.min.y + (column_.height(row) - size.y) / 2.0F), dim_text,
                          caption.data(), caption.data() + caption.size());
            label_end = x - inset;
        }
        const float wrap = std::max(1.0F, label_end - (shape.min.x + inset));
        const ImVec2 label = text_size(button.label, wrap);
        add_wrapped_text(*rows, *body_, ImGui::GetFontSize(),
                         ImVec2(shape.min.x + inset, shape.min.y + (column_.height(row) - label.y) / 2.0F), text,
                         button.label, wrap, ImVec4(clip_min.x, clip_min.y, clip_max.x, clip_max.y));
        const Rect seen = visible_part(shape.min, shape.max, clip_min, clip_max);
        if (!seen.empty()) {
            out.drawn.push_back(ControlRect{button.object, seen});
            out.rows.push_back(row);
        }
    }
    scroll_y_ = scroll;
    out.scroll = scroll;
    ImGui::EndChild();

    // [SECTION] Notice

    if (in.no_way_back) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        wrapped_text(no_way_back, text);
        const ImVec2 end = ImGui::GetItemRectMax();
        out.no_way_back = Rect{at.x, at.y, end.x - at.x, end.y - at.y};
    }
    if (!in.failed_link.empty()) {
        ImGui::PushStyleColor(ImGuiCol_ChildBg, notice_background);
        ImGui::BeginChild("notice", ImVec2(0.0F, 0.0F), false,
                          ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysUseWindowPadding |
                              ImGuiWindowFlags_NoScrollbar);
        const ImVec2 at = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        out.notice = Rect{at.x, at.y, size.x, size.y};
        wrapped_text(notice_head, text);
        wrapped_text(in.failed_link, text);
        out.copy_link = ImGui::Button("Copy link");
        ImGui::SameLine();
        out.close_notice = ImGui::Button("Close");
        ImGui::EndChild();
        ImGui::PopStyleColor();
    }
    ImGui::PopFont();
    ImGui::End();
    return out;
}

} // namespace app::window
