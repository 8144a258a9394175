// What a screen shows, worked out once for every front end: its title, its items in content
// order (paragraphs, pictures, group headings and controls), what the back key does, and how
// far a hold has come. Display-free: the window draws it, the web bridge hands it to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "content/pictures.hpp"
#include "content/stage.hpp"
#include "host/runtime.hpp"

namespace view {

/// What calling a control's first operation does.
struct Effect {
    enum class Kind : unsigned char {
        Nothing, ///< nothing is called
        Calls,   ///< an operation that opens no screen and hands over no link is called
        Opens,   ///< the screen `target` is asked for
        Link,    ///< the outside link `target` is handed to the system
    };
    Kind kind = Kind::Nothing;
    std::string_view target;
    friend constexpr bool operator==(const Effect&, const Effect&) noexcept = default;
};

/// A picture as a screen shows it. `width` and `height` are the file's own pixels, known once
/// the content's pictures were checked; 0 where they were not (the built-in content has none).
struct PictureView {
    std::string_view path; ///< as the content writes it, relative to the content file
    std::string_view alt;  ///< the words a screen reader says; empty when the content gives none
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// A control: an object that a tap or a hold does something with, drawn as one button.
struct ControlView {
    host::ObjectId object;
    std::string_view name;  ///< the object's name, as scripts and `controls` know it
    std::string_view label; ///< what the button is called: the label, else the picture's alt, else the name
    Effect tap;             ///< what a tap does: the first operation that the activation calls
    bool hold = false;      ///< a hold on it calls something (a hold loader's `onLongClick` is bound)
    Effect held;            ///< what that hold does when it fires: the loader's first listener
    bool kept = false;      ///< carried by an object that stays across screens
    std::string_view text;  ///< a paragraph that the button carries; empty when none
    std::optional<PictureView> picture; ///< a picture that the button carries

    /// A tap hands an outside link to the system (and no hold is timed).
    [[nodiscard]] bool link() const noexcept { return !hold && tap.kind == Effect::Kind::Link; }
    /// Where the control leads: the hold's screen or link, else the tap's; empty when nowhere.
    [[nodiscard]] std::string_view target() const noexcept { return hold ? held.target : tap.target; }
};

/// One thing on a screen, in content order.
struct Item {
    enum class Kind : unsigned char {
        Text,    ///< a paragraph: `text`, line breaks kept
        Picture, ///< `picture`
        Heading, ///< a group's label (`text`), over the items of the group that follow it
        Control, ///< `controls[control]` of the view
    };
    Kind kind = Kind::Text;
    std::string_view text;
    PictureView picture;
    std::size_t control = 0;
    /// How many labelled groups the item is inside; a heading's group is one deeper than it.
    std::size_t depth = 0;
    bool kept = false; ///< carried by an object that stays across screens
};

/// What the back key (and a front end's back button) does on the screen.
struct BackKey {
    enum class Does : unsigned char { Nothing, Quits, Returns };
    Does does = Does::Nothing;
    std::string_view to;    ///< the screen it returns to
    std::string_view title; ///< that screen's title, else its name
};

struct ScreenView {
    std::string_view screen; ///< the screen's name
    std::string_view title;  ///< its title, else its name
    std::vector<Item> items;
    std::vector<ControlView> controls; ///< the controls of `items`, in their order: kept ones first
    BackKey back;
};

/// The view of the open screen. A control gets a button when tapping it calls something (an
/// `activate` binding) or holding it does (a bound `onLongClick`); the back handlers and Exit
/// get none, since the back key drives them. Kept objects come first. `pictures` gives the pictures' sizes
/// (the loader's table; nullptr: none known). It changes only when the screen's objects do,
/// so a front end makes it once a screen.
[[nodiscard]] ScreenView make_screen_view(const content::Stage& stage, const host::Runtime& host,
                                          const content::PictureTable* pictures = nullptr);

/// How far a hold on a control has come.
struct HoldProgress {
    bool held = false;     ///< a hold on it is under way
    float fraction = 0.0F; ///< from 0 to 1
};

/// The hold on the control now: the most advanced of its hold loaders, from their own sums.
[[nodiscard]] HoldProgress hold_progress(const host::Runtime& host, const ControlView& control);

/// The words that say what using a control does: "tap to open", "hold to open", "hold" (a
/// hold bound to nothing), "tap to open in the browser", ...
[[nodiscard]] std::string_view what_it_does(const ControlView& control) noexcept;

} // namespace view
