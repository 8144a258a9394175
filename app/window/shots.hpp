// screens-app --shots: which screens to draw (every one that the content reaches, each with
// the screen it is first reached from), the files they go to, the contact sheet that shows
// them, and the comparison of two pictures of a screen. Display-free: the window draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "content/model.hpp"

namespace app::window {

struct Shot {
    std::string screen;
    std::string from;  ///< the screen it is first reached from; empty for the start screen
    std::string title; ///< its title, else its name
    std::string file;  ///< its picture's file name in the folder: NAME.png
};

/// Every screen that the content reaches from its start by taps, holds and back keys, in the
/// order a breadth-first walk finds them, the start screen first.
[[nodiscard]] std::vector<Shot> plan_shots(const content::Content& content);

/// The file name of a screen's picture. A name of the content's own form (letters, digits,
/// '_' and '-') is kept; anything else in it is written as "%XX", so that no name can reach
/// outside the folder or make a hidden file.
[[nodiscard]] std::string shot_file_name(std::string_view screen);

/// The contact sheet: one HTML page with the screens grouped by the screen they are reached
/// from, each with its title, its name and its picture, linked to the picture's file.
void write_index(std::ostream& out, std::string_view content_name, const std::vector<Shot>& shots);

/// A picture as 8-bit RGBA rows, no padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// How far two pictures of a screen may be apart and still match: font rendering differs a
/// little from one machine's libraries to another's, in the edges of glyphs.
struct Tolerance {
    /// A pixel differs when a channel differs by more than this (of 255): the soft edges of
    /// glyphs move by less from one FreeType to another.
    int channel = 48;
    /// The picture differs when more than this share of its pixels differ: 36 pixels of the
    /// phone's 420 x 860, well below a changed word of a label (some 175 pixels for two letters).
    double fraction = 0.0001;
};

struct Difference {
    bool same_size = true;
    std::size_t pixels = 0; ///< pixels that differ (all of them when the sizes differ)
    bool differs = false;   ///< by the tolerance
    Pixels picture;         ///< when it differs: the shot dimmed, its differing pixels in red
};

/// Compares a new shot with the one kept.
[[nodiscard]] Difference compare_shots(const Pixels& shot, const Pixels& golden, const Tolerance& tolerance = {});

} // namespace app::window
