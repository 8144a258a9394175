// Drawing a screen's view with Dear ImGui. Every size is a multiple of the scale, so the same
// layout suits a desktop window and a phone's screen. Only the items in sight are drawn: the
// column is measured once a screen (and again when the width changes), and each frame finds
// the rows in view by a binary search. One item is one row.
//
// [SECTION] Style      sizes and colours
// [SECTION] Top bar    the back button and the title
// [SECTION] Items      the column of paragraphs, pictures, headings and buttons
// [SECTION] Notice     a link that the system could not open
#include "app/window/draw.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/window/fonts.hpp"
#include "app/window/picture_cache.hpp"
#include "app/window/shaped_text.hpp"
#include "app/window/text_cache.hpp"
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
constexpr float group_indent = 16.0F;   ///< the items of a labelled group, per level
constexpr float unknown_picture = 160.0F; ///< the height of a picture whose size is not known

// Colours, as 0xAABBGGRR.
constexpr ImU32 background = 0xFF30241E;
constexpr ImU32 text = 0xFFF0F0F0;
constexpr ImU32 dim_text = 0xFFB8A8A0;
constexpr ImU32 button_idle = 0xFF523B2F;
constexpr ImU32 button_hovered = 0xFF66483A;
constexpr ImU32 button_pressed = 0xFF855D4A;
constexpr ImU32 kept_idle = 0xFF3F4A2F;
constexpr ImU32 kept_pressed = 0xFF53633F;
// The alpha is 0xC0 rather than 0xFF, so the button's own colour still shows through the part that
// a hold has filled.
constexpr ImU32 hold_fill = 0xC02E8AD0;
constexpr ImU32 focus_colour = 0xFFFFC640;
constexpr ImU32 notice_background = 0xFF24306A;
constexpr ImU32 heading_colour = 0xFFE8C8A0;
constexpr ImU32 picture_waiting = 0xFF3A2C24;
constexpr ImU32 picture_broken = 0xFF2A2A3A;

// The largest std::size_t. It equals no real index and fails each `< size()` test, so draw can
// pass it along as a row or a control without a special case.
constexpr std::size_t no_row = static_cast<std::size_t>(-1);

// Kept wins over the other states and takes no hover colour. For the rest, a press hides the
// hover.
ImU32 button_colour(bool kept, bool pressed, bool hovered) {
    if (kept) return pressed ? kept_pressed : kept_idle;
    if (pressed) return button_pressed;
    return hovered ? button_hovered : button_idle;
}

// The overlap of a shape with the clip rectangle. A shape from y 90 to 138 under a clip that ends
// at 100 gives a height of 10. Where the two do not meet, the size is held at zero instead of
// going negative, so that Rect::empty can be asked about it.
Rect visible_part(ImVec2 min, ImVec2 max, ImVec2 clip_min, ImVec2 clip_max) {
    const float left = std::max(min.x, clip_min.x);
    const float top = std::max(min.y, clip_min.y);
    const float right = std::min(max.x, clip_max.x);
    const float bottom = std::min(max.y, clip_max.y);
    return Rect{left, top, std::max(0.0F, right - left), std::max(0.0F, bottom - top)};
}

// Hold is asked first, so a link that must be held says "hold". An empty view means no caption.
// Both measure and draw ask here, which keeps the room reserved for the caption equal to the room
// it takes.
std::string_view caption_of(const view::ControlView& control) {
    if (control.hold) return "hold";
    if (control.link()) return "link \u2197";
    return {};
}

/// A picture's size in the column: its own pixels times the scale, never wider than `room`.
ImVec2 picture_size(const view::PictureView& picture, float scale, float room) {
    // A zero in either dimension stands for an unknown size and must leave before drawn_size is
    // asked. The box then takes the whole width, and at scale 2 it is 320 pixels high.
    if (picture.width == 0 || picture.height == 0) return ImVec2(std::floor(room), std::round(unknown_picture * scale));
    const DrawnSize size = drawn_size(picture.width, picture.height, room, scale);
    return ImVec2(size.width, size.height);
}

// Measures in the Dear ImGui font that is pushed at the time, not in the shaped fonts. A negative
// wrap width means no wrapping. The end pointer is passed because a string_view need not end in a
// zero, and `false` keeps any "##" in the text counted.
ImVec2 text_size(std::string_view line, float wrap_width = -1.0F) {
    return ImGui::CalcTextSize(line.data(), line.data() + line.size(), false, wrap_width);
}

void wrapped_text(std::string_view line, ImU32 colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // A wrap position of 0 means the right edge of the window's content. TextUnformatted reads no
    // format codes, so a '%' in a link is printed as it stands.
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

// Paints the base of a button, so it must come before the hold's fill, the pictures and the label,
// which go on top. The hover test asks about the current window too, so a mouse over another
// window does not light the button.
void fill(ImDrawList& draw_list, const Shape& shape, float corner, float ring) {
    const bool hovered = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(shape.min, shape.max);
    draw_list.AddRectFilled(shape.min, shape.max, button_colour(shape.kept, shape.pressed, hovered), corner);
    if (shape.focused) {
        // A stroke lies half on each side of its path. Moving the path in by half the ring's width
        // keeps the ring within the shape: a ring of 3 pixels is moved in by 1.5.
        const ImVec2 inset(ring / 2.0F, ring / 2.0F);
        draw_list.AddRect(ImVec2(shape.min.x + inset.x, shape.min.y + inset.y),
                          ImVec2(shape.max.x - inset.x, shape.max.y - inset.y), focus_colour, corner, 0, ring);
    }
}

/// The row of the view's control, or no_row.
std::size_t item_of(const view::ScreenView& view, std::size_t control) {
    if (control == no_row) return no_row;
    // The focus counts controls but the column counts items, hence the search. With a heading,
    // control 0, a text and control 1, control 1 is at row 3. The kind is tested first, so that
    // the control number of another kind of item is not taken for a match.
    for (std::size_t row = 0; row < view.items.size(); ++row) {
        if (view.items[row].kind == view::Item::Kind::Control && view.items[row].control == control) return row;
    }
    return no_row;
}

} // namespace

// The shaper is built on the font set and the text cache on the shaper. Members are made in the
// order the header declares them and destroyed in reverse, so fonts_, shaper_ and texts_ must stay
// declared in that order.
ScreenPainter::ScreenPainter(float scale, SDL_Renderer* renderer)
    : scale_(scale), fonts_(std::make_unique<FontSet>(scale)), shaper_(std::make_unique<TextShaper>(*fonts_)),
      texts_(std::make_unique<TextCache>(*shaper_, renderer)) {
    ImGuiIO& io = ImGui::GetIO();
    const Fonts fonts = add_fonts(*io.Fonts, std::round(body_text * scale), std::round(title_text * scale));
    body_ = fonts.body;
    title_ = fonts.title;
    font_problem_ = fonts.problem;
    // The Dear ImGui fonts and the shaper's fonts can each report a problem. They are joined with
    // "; " so that the second does not overwrite the first.
    if (std::string shaped = fonts_->problem(); !shaped.empty())
        font_problem_ = font_problem_.empty() ? shaped : font_problem_ + "; " + shaped;

    ImGuiStyle& style = ImGui::GetStyle();
    // This sets the whole palette, so it has to come before the colours chosen below, which would
    // otherwise be lost.
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(padding, padding);
    style.ItemSpacing = ImVec2(button_gap, button_gap);
    style.FramePadding = ImVec2(label_inset, label_padding);
    style.FrameRounding = rounding;
    style.WindowBorderSize = 0.0F;
    style.ChildBorderSize = 0.0F;
    style.ScrollbarSize = scrollbar;
    style.ScrollbarRounding = rounding;
    // Multiplies the sizes set above, which are therefore given at scale 1. It works on the
    // current values, so a second call would scale them twice. What draw reads back from the style
    // is already in scaled pixels, unlike the constants, which it multiplies itself.
    style.ScaleAllSizes(scale);
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(background);
    // Clear, so that the scrolling column shows the window's background. The notice pushes a
    // colour of its own over this one.
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.0F, 0.0F, 0.0F, 0.0F);
    style.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(text);
    style.Colors[ImGuiCol_Button] = ImGui::ColorConvertU32ToFloat4(button_idle);
    style.Colors[ImGuiCol_ButtonHovered] = ImGui::ColorConvertU32ToFloat4(button_hovered);
    style.Colors[ImGuiCol_ButtonActive] = ImGui::ColorConvertU32ToFloat4(button_pressed);
}

// Defined here because a unique_ptr needs the complete type where it deletes, and the header
// declares TextShaper and TextCache forward.
ScreenPainter::~ScreenPainter() = default;

void ScreenPainter::end_frame() { texts_->end_frame(); }
void ScreenPainter::drop_textures() { texts_->drop_textures(); }

// Drawing into a draw list does not move Dear ImGui's cursor. The text is therefore laid out first
// for its height, a Dummy of that height reserves the place and moves the cursor on, and the text
// is drawn where the Dummy landed.
void ScreenPainter::placed_text(ImDrawList& list, std::string_view words, TextStyle style, ImU32 colour) {
    const float room = ImGui::GetContentRegionAvail().x;
    const ShapedText& shaped = texts_->layout(words, room, style);
    ImGui::Dummy(ImVec2(room, static_cast<float>(shaped.height)));
    const ImVec2 at = ImGui::GetItemRectMin();
    texts_->draw(list, words, room, style, colour, at, ImVec4(at.x, at.y, at.x + room, at.y + static_cast<float>(shaped.height)));
}

// The image is stretched to `size`, so the caller must pass what picture_size gave or its
// proportions change. Without a cache the default PictureState decides what is drawn. `clip`
// matters just to the words of a broken picture.
void ScreenPainter::draw_picture(ImDrawList& list, const PictureCache* pictures, const view::PictureView& picture,
                                 ImVec2 min, ImVec2 size, const ImVec4& clip) {
    const ImVec2 max(min.x + size.x, min.y + size.y);
    const PictureState state = pictures != nullptr ? pictures->state(picture.path) : PictureState{};
    if (state.is == PictureState::Is::Ready) {
        list.AddImage(state.texture, min, max);
        return;
    }
    const float corner = rounding * scale_;
    if (state.is == PictureState::Is::Loading) {
        list.AddRectFilled(min, max, picture_waiting, corner);
        return;
    }
    // Broken since the check: a box with the picture's words, as a browser draws it.
    list.AddRectFilled(min, max, picture_broken, corner);
    list.AddRect(min, max, dim_text, corner, 0, std::max(1.0F, scale_));
    const float inset = std::round(label_inset * scale_);
    const std::string_view words = picture.alt.empty() ? std::string_view("(a picture that cannot be shown)") : picture.alt;
    // The overlap of the box and the column's clip, so that long words neither run out of the
    // picture's box nor show beyond the column.
    const ImVec4 inside(std::max(clip.x, min.x), std::max(clip.y, min.y), std::min(clip.z, max.x), std::min(clip.w, max.y));
    list.PushClipRect(ImVec2(inside.x, inside.y), ImVec2(inside.z, inside.w), true);
    texts_->draw(list, words, size.x - 2.0F * inset, TextStyle::Body, dim_text, ImVec2(min.x + inset, min.y + inset), inside);
    list.PopClipRect();
}

// One level is rounded before it is multiplied, so that levels are evenly spaced on whole pixels.
// At scale 1.3 a level is 20.8, rounded to 21, and depth 3 gives 63.
float ScreenPainter::indent(const view::Item& item) const noexcept {
    return std::round(group_indent * scale_) * static_cast<float>(item.depth);
}

// Gives each item one height, in the view's order, so that a row number is also an index into
// view.items. The widths and gaps here must match those in draw, or texts would wrap differently
// and overrun their rows. It has to run while body_ is pushed, since the captions are measured in
// the current font.
void ScreenPainter::measure(const view::ScreenView& view, float width) {
    const float inset = std::round(label_inset * scale_);
    const float least = std::round(button_height * scale_);
    const float room = std::round(label_padding * scale_);
    std::vector<float> heights;
    heights.reserve(view.items.size());
    for (const view::Item& item : view.items) {
        // Deep nesting in a narrow window could use up the width, so at least one pixel is kept
        // for the layout.
        const float across = std::max(1.0F, width - indent(item));
        switch (item.kind) {
        case view::Item::Kind::Text:
            heights.push_back(static_cast<float>(texts_->layout(item.text, across, TextStyle::Body).height));
            break;
        case view::Item::Kind::Heading:
            // Room above it, so that it goes with the items below it rather than those above.
            heights.push_back(room + static_cast<float>(texts_->layout(item.text, across, TextStyle::Heading).height));
            break;
        case view::Item::Kind::Picture: heights.push_back(picture_size(item.picture, scale_, across).y); break;
        case view::Item::Kind::Control: {
            const view::ControlView& control = view.controls[item.control];
            const std::string_view caption = caption_of(control);
            const float caption_width = caption.empty() ? 0.0F : text_size(caption).x + inset;
            // Insets at both sides, then the caption and one more inset between it and the label.
            // With 360 across, an inset of 14 and a caption 40 wide, this is 360 - 28 - 54 = 278,
            // the same width that draw reaches from the right edge.
            const float wrap = std::max(1.0F, across - 2.0F * inset - caption_width);
            float height =
                std::max(least, static_cast<float>(texts_->height(control.label, wrap, TextStyle::Body)) + 2.0F * room);
            // Material that the button carries goes above its label: the picture, then the text.
            const float inner = std::max(1.0F, across - 2.0F * inset);
            // Each piece of material adds its own height and one `room` above it. At scale 1, a
            // picture 160 high on a button of 48 makes a row of 218. draw takes the same 170 off
            // again to find the label's part.
            if (control.picture) height += picture_size(*control.picture, scale_, inner).y + room;
            if (!control.text.empty())
                height += static_cast<float>(texts_->layout(control.text, inner, TextStyle::Body).height) + room;
            heights.push_back(height);
            break;
        }
        }
    }
    column_.lay_out(heights, std::round(button_gap * scale_));
}

// The order matters: the top bar uses up height, the notice is measured for what it will need, and
// the column gets the rest. The column must be measured before a scroll can be clamped, and the
// scroll set before the child window begins. Between frames the scroll position and the last
// measurement are kept. `drawn` and `rows` are filled in step, one entry each per target.
FrameOutput ScreenPainter::draw(const FrameInput& in) {
    FrameOutput out;
    const view::ScreenView& view = in.view;
    const float inset = std::round(label_inset * scale_);
    const float corner = rounding * scale_;
    const float ring = std::max(1.0F, std::round(focus_ring * scale_));
    const bool has_back = view.back.does == view::BackKey::Does::Returns;
    // Without the ring there is no focus for this frame at all, so show_focus has no row to scroll
    // to either.
    const std::optional<std::size_t> focus = in.focus_ring ? in.keys.focus() : std::nullopt;
    const auto focused_row = [&]() -> std::size_t {
        // When there is a back button it is position 0 of the focus and the controls follow it.
        // Focus 3 is then control 2, while on a screen without a back button it is control 3.
        if (!focus || (has_back && *focus == 0)) return no_row;
        return *focus - (has_back ? 1 : 0);
    }();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // NoNav turns off Dear ImGui's own keyboard navigation, here and in the child windows, because
    // the focus comes from KeyboardFocus and is drawn by fill.
    constexpr ImGuiWindowFlags fixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    ImGui::Begin("screen", nullptr, fixed);
    ImGui::PushFont(body_);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    // [SECTION] Top bar

    if (has_back) {
        const std::string label = "\u2190  " + std::string(view.back.title);
        // A width of a million pixels keeps the label on one line. The layout and draw calls below
        // must pass the same width to get the same text.
        const auto label_width = static_cast<float>(texts_->layout(label, 1.0e6F, TextStyle::Body).width);
        const ImVec2 size(label_width + 2.0F * inset, std::round(button_height * scale_));
        ImGui::Dummy(size);
        const Shape shape{ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false,
                          in.pointers.pressing(Target{{}, true}) || in.keys.pressing(Target{{}, true}),
                          focus && *focus == 0};
        fill(*draw_list, shape, corner, ring);
        const ShapedText& shaped = texts_->layout(label, 1.0e6F, TextStyle::Body);
        texts_->draw(*draw_list, label, 1.0e6F, TextStyle::Body, text,
                     ImVec2(shape.min.x + inset, std::round(shape.min.y + (size.y - static_cast<float>(shaped.height)) / 2.0F)),
                     ImVec4(shape.min.x, shape.min.y, shape.max.x, shape.max.y));
        // The empty object with `true` is the back button's target, as in the press test above. It
        // has no control in the view, so no_row goes into `rows` to keep the two lists the same
        // length.
        out.drawn.push_back(ControlRect{{}, Rect{shape.min.x, shape.min.y, size.x, size.y}, true});
        out.rows.push_back(no_row);
    }
    // The screen's title, else its name, and what the back key does: shaped, as every text of
    // the screen is.
    placed_text(*draw_list, view.title, TextStyle::Title, text);
    if (view.back.does == view::BackKey::Does::Quits)
        placed_text(*draw_list, "The back key (Esc) quits.", TextStyle::Body, dim_text);
    ImGui::Separator();

    // [SECTION] Notice: measured first, since the column takes the room above it.

    const std::string_view notice_head = "This link could not be opened here:";
    const std::string_view no_way_back = "This screen has no way back";
    float notice_height = 0.0F;
    if (in.no_way_back) {
        const float wrap = ImGui::GetContentRegionAvail().x;
        // Measured with Dear ImGui's font and the same wrap edge that wrapped_text will use, plus
        // the gap that follows it.
        notice_height += text_size(no_way_back, wrap).y + ImGui::GetStyle().ItemSpacing.y;
    }
    if (!in.failed_link.empty()) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float wrap = ImGui::GetContentRegionAvail().x - 2.0F * style.WindowPadding.x;
        // Both texts, the row of buttons, the padding at top and bottom, and three gaps: between
        // the two texts, above the buttons, and between the column and the notice.
        notice_height += text_size(notice_head, wrap).y + text_size(in.failed_link, wrap).y + ImGui::GetFrameHeight() +
                        2.0F * style.ItemSpacing.y + 2.0F * style.WindowPadding.y + style.ItemSpacing.y;
    }

    // [SECTION] Items

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float bar = ImGui::GetStyle().ScrollbarSize;
    // The scrollbar's room is kept whether it shows or not, so rows keep their width.
    const float width = std::max(1.0F, avail.x - bar - ImGui::GetStyle().ItemSpacing.x / 2.0F);
    // Kept above zero because BeginChild takes a height of 0 or less as a request to fill what is
    // left, which would cover the notice's place.
    const float view_height = std::max(1.0F, avail.y - notice_height);
    // measured_width_ starts at -1 and `width` is at least 1, so the first frame measures. After
    // that, rows are laid out again when the view or the width has changed, not on each frame.
    if (in.view_version != measured_version_ || width != measured_width_) {
        measure(view, width);
        measured_version_ = in.view_version;
        measured_width_ = width;
    }
    float scroll = scroll_y_;
    bool set_scroll = false;
    // The three requests build on each other. scroll_to replaces the old position, the drag is
    // taken from that, and the focus then moves the result as far as it must. From 200, a drag of
    // 30 downwards gives 170, so the content follows the finger.
    if (in.scroll_to) {
        scroll = *in.scroll_to;
        set_scroll = true;
    }
    if (in.drag != 0.0F) {
        scroll -= in.drag;
        set_scroll = true;
    }
    // With nothing to show, focused_item is no_row, which fails the size test and leaves the
    // scroll alone.
    if (const std::size_t focused_item = in.show_focus ? item_of(view, focused_row) : no_row;
        focused_item < column_.size()) {
        scroll = column_.scroll_to_show(focused_item, scroll, view_height);
        set_scroll = true;
    }
    // Set just when something above asked for it. Otherwise Dear ImGui keeps its own position,
    // which the wheel and the scrollbar move. The -1 leaves the horizontal scroll unchanged.
    if (set_scroll) ImGui::SetNextWindowScroll(ImVec2(-1.0F, column_.clamp_scroll(scroll, view_height)));
    // Told before the child begins, so that a scroll set on the first frame of a screen is
    // held to this screen's length, not to the last one's.
    ImGui::SetNextWindowContentSize(ImVec2(width, column_.extent()));
    ImGui::BeginChild("controls", ImVec2(0.0F, view_height), false, ImGuiWindowFlags_NoNav);
    ImDrawList* rows = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = rows->GetClipRectMin();
    const ImVec2 clip_max = rows->GetClipRectMax();
    // The cursor already has the scroll taken off, so a row's place is this plus its top in the
    // column. If the column starts at y 100 and is scrolled by 200, the origin is -100, and a row
    // with its top at 250 is drawn at 150.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Read back after the child has begun, since Dear ImGui may have moved or limited it. The rows
    // are chosen, and the position saved, from the scroll in effect.
    scroll = ImGui::GetScrollY();
    const ImVec4 clip(clip_min.x, clip_min.y, clip_max.x, clip_max.y);
    if (view.items.empty())
        texts_->draw(*rows, "Nothing to press on this screen.", width, TextStyle::Body, dim_text, origin, clip);
    const float room = std::round(label_padding * scale_);
    const Column::Rows in_view = column_.in_view(scroll, ImGui::GetWindowHeight());
    for (std::size_t row = in_view.first; row < in_view.last && row < view.items.size(); ++row) {
        const view::Item& item = view.items[row];
        const ImVec2 top_left(origin.x + indent(item), origin.y + column_.top(row));
        const float across = std::max(1.0F, width - indent(item));
        const auto material = [&](std::string_view kind, float used_width) {
            // The height is the row's, so a heading's rectangle includes the room above its words.
            const ImVec2 bottom_right(top_left.x + used_width, top_left.y + column_.height(row));
            out.material.push_back(MaterialRect{kind, row, visible_part(top_left, bottom_right, clip_min, clip_max)});
        };
        if (item.kind == view::Item::Kind::Text) {
            texts_->draw(*rows, item.text, across, TextStyle::Body, text, top_left, clip);
            material("text", across);
            continue;
        }
        if (item.kind == view::Item::Kind::Heading) {
            texts_->draw(*rows, item.text, across, TextStyle::Heading, heading_colour,
                         ImVec2(top_left.x, top_left.y + room), clip);
            material("heading", across);
            continue;
        }
        if (item.kind == view::Item::Kind::Picture) {
            const ImVec2 size = picture_size(item.picture, scale_, across);
            draw_picture(*rows, in.picture_cache, item.picture, top_left, size, clip);
            material("picture", size.x);
            continue;
        }
        const view::ControlView& control = view.controls[item.control];
        const Target target{control.object};
        // A pointer and a key give the same pressed look. The focus is compared by the control's
        // number, not by the row, because focused_row counts controls.
        const Shape shape{top_left, ImVec2(top_left.x + across, top_left.y + column_.height(row)), control.kept,
                          in.pointers.pressing(target) || in.keys.pressing(target), item.control == focused_row};
        fill(*rows, shape, corner, ring);
        // The fill grows from the left: on a button 360 wide, a fraction of 0.25 covers 90 pixels.
        // It is painted after the base and before the material and the label, so those stay on top
        // of it.
        if (const view::HoldProgress hold = view::hold_progress(in.host, control); hold.held) {
            out.any_held = true;
            const float end = shape.min.x + (shape.max.x - shape.min.x) * hold.fraction;
            rows->AddRectFilled(shape.min, ImVec2(end, shape.max.y), hold_fill, corner);
        }
        // The material above the label, inside the button's insets.
        float label_top = shape.min.y;
        const float inner = std::max(1.0F, across - 2.0F * inset);
        if (control.picture) {
            const ImVec2 size = picture_size(*control.picture, scale_, inner);
            draw_picture(*rows, in.picture_cache, *control.picture, ImVec2(shape.min.x + inset, label_top + room), size, clip);
            label_top += size.y + room;
        }
        if (!control.text.empty()) {
            texts_->draw(*rows, control.text, inner, TextStyle::Body, text, ImVec2(shape.min.x + inset, label_top + room),
                         clip);
            label_top += static_cast<float>(texts_->layout(control.text, inner, TextStyle::Body).height) + room;
        }
        // What is left below the material. The label and the caption are both centred in this
        // part, not in the whole button.
        const float label_height = shape.max.y - label_top;
        const std::string_view caption = caption_of(control);
        float label_end = shape.max.x - inset;
        if (!caption.empty()) {
            const ImVec2 size = text_size(caption);
            const float x = shape.max.x - inset - size.x;
            rows->AddText(ImVec2(x, label_top + (label_height - size.y) / 2.0F), dim_text, caption.data(),
                          caption.data() + caption.size());
            // The label stops one inset short of the caption, so a long label wraps instead of
            // running under it.
            label_end = x - inset;
        }
        const float wrap = std::max(1.0F, label_end - (shape.min.x + inset));
        const ShapedText& label = texts_->layout(control.label, wrap, TextStyle::Body);
        texts_->draw(*rows, control.label, wrap, TextStyle::Body, text,
                     ImVec2(shape.min.x + inset, std::round(label_top + (label_height - static_cast<float>(label.height)) / 2.0F)),
                     clip);
        const Rect seen = visible_part(shape.min, shape.max, clip_min, clip_max);
        // A row at the column's edge can have no visible part. It is left out of both lists, so
        // that `drawn` holds just the targets that can be seen, cut to what shows of them.
        if (!seen.empty()) {
            out.drawn.push_back(ControlRect{control.object, seen});
            out.rows.push_back(item.control);
        }
    }
    // The next frame starts from this, so a drag adds to where the wheel or the scrollbar left the
    // column.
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
        // A height of 0 fills the rest of the window, the room that notice_height held back. A
        // child without a border gets no padding by default, so AlwaysUseWindowPadding is needed
        // to match the padding counted there.
        ImGui::BeginChild("notice", ImVec2(0.0F, 0.0F), false,
                          ImGuiWindowFlags_NoNav | ImGuiWindowFlags_AlwaysUseWindowPadding |
                              ImGuiWindowFlags_NoScrollbar);
        const ImVec2 at = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        out.notice = Rect{at.x, at.y, size.x, size.y};
        wrapped_text(notice_head, text);
        wrapped_text(in.failed_link, text);
        // Button is true in the frame of the click, so the caller must act on this output at once.
        // The link stays on show until the caller stops passing failed_link.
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
