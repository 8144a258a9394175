// screens-app --shots: the walk that finds the screens, their files, the contact sheet and the
// comparison of pictures.
#include "app/window/shots.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "content/graph.hpp"

namespace app::window {
namespace {

// Turns a content's navigation into a list of screens to draw, a page that shows them and a
// verdict on two pictures of one screen. The planning walk gives each screen it reaches a record
// that owns its strings, with the parent it was found from and an escaped file name. The page
// writer takes those records as they stand: an empty parent marks the start, and the parents
// become its sections. The picture comparison shares no data with the rest.
void html_escaped(std::ostream& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out << "&amp;"; break;
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        case '"': out << "&quot;"; break;
        case '\'': out << "&#39;"; break;
        default: out << c; break;
        }
    }
}

// A file name is also a URL path segment in the sheet: '%' itself is written "%25".
void url_escaped(std::ostream& out, std::string_view file) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    for (const char c : file) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '#' || c == '?' || c == '"' || c == '\'' || c == '&' || c == '<' || c == '>' ||
            byte < 0x21 || byte >= 0x7F) {
            out << '%' << hex[byte >> 4U] << hex[byte & 0xFU];
        } else {
            out << c;
        }
    }
}

} // namespace

// Builds a table of targets per screen, then works through a queue of (screen, parent) pairs. With
// A leading to B and C, and B to C, the queue gets C twice; the pair from A comes out first, so
// C's parent is A and the later pair is dropped.
std::vector<Shot> plan_shots(const content::Content& content) {
    std::map<std::string_view, std::vector<std::string_view>> leads_to;
    for (const content::ScreenMoves& screen : content::navigation_moves(content)) {
        std::vector<std::string_view>& targets = leads_to[screen.screen];
        for (const content::Move& move : screen.moves) {
            if (move.reach == content::Reach::Screen) targets.push_back(move.target);
        }
        if (screen.back && screen.back->reach == content::Reach::Screen) targets.push_back(screen.back->target);
    }
    std::vector<Shot> shots;
    std::set<std::string_view> seen;
    std::deque<std::pair<std::string_view, std::string_view>> waiting{{content.start, {}}};
    while (!waiting.empty()) {
        // A copy, since pop_front destroys the pair in the queue.
        const auto [screen, from] = waiting.front();
        waiting.pop_front();
        const auto spec = content.screens.find(screen);
        // A name that the content does not define yields no shot, so an undefined start gives an
        // empty plan. A screen is marked here and not when queued, so it may wait more than once
        // but is planned once.
        if (spec == content.screens.end() || !seen.insert(screen).second) continue;
        shots.push_back(Shot{std::string(screen), std::string(from),
                             spec->second.title.empty() ? std::string(screen) : spec->second.title,
                             shot_file_name(screen)});
        for (const std::string_view target : leads_to[screen]) {
            if (seen.count(target) == 0) waiting.emplace_back(target, screen);
        }
    }
    return shots;
}

// Different names give different results because '%' is itself escaped: "a/b" becomes "a%2Fb.png",
// while "a%2Fb" becomes "a%252Fb.png".
std::string shot_file_name(std::string_view screen) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string name;
    for (const char c : screen) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           (c == '-' && !name.empty());
        if (plain) {
            name += c;
        } else {
            name += '%';
            name += hex[byte >> 4U];
            name += hex[byte & 0xFU];
        }
    }
    // A lone '%' cannot come from a name with characters, where two hex digits follow each '%'.
    if (name.empty()) name = "%";
    return name + ".png";
}

void write_index(std::ostream& out, std::string_view content_name, const std::vector<Shot>& shots) {
    // The groups in the order their first screen was found; the start screen's group first.
    std::vector<std::string_view> groups;
    std::map<std::string_view, std::vector<const Shot*>> members;
    std::map<std::string_view, const Shot*> by_screen;
    for (const Shot& shot : shots) {
        by_screen[shot.screen] = &shot;
        auto& group = members[shot.from];
        // A still empty group means that its parent is met for the first time; the map alone would
        // sort the sections by name.
        if (group.empty()) groups.push_back(shot.from);
        group.push_back(&shot);
    }
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Screens of ";
    html_escaped(out, content_name);
    out << "</title>\n<style>\n"
           "body{font-family:sans-serif;margin:1.5rem;background:#f4f5f7;color:#1e2430}\n"
           "section{margin-bottom:2rem}\nh2{font-size:1.1rem;border-bottom:1px solid #ccd}\n"
           "ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:1rem}\n"
           "li{width:212px}\nimg{width:210px;border:1px solid #99a;background:#1e2430}\n"
           "figcaption{font-size:.85rem;overflow-wrap:anywhere}\ncode{color:#556}\n"
           "</style>\n</head>\n<body>\n<h1>Screens of ";
    html_escaped(out, content_name);
    out << "</h1>\n<p>" << shots.size() << (shots.size() == 1 ? " screen" : " screens")
        << " reached from the start, grouped by the screen each is first reached from.</p>\n";
    for (const std::string_view from : groups) {
        out << "<section>\n<h2>";
        if (from.empty()) {
            out << "The start screen";
        } else {
            out << "From ";
            const auto parent = by_screen.find(from);
            html_escaped(out, parent != by_screen.end() ? parent->second->title : from);
            out << " <code>";
            html_escaped(out, from);
            out << "</code>";
        }
        out << "</h2>\n<ul>\n";
        for (const Shot* shot : members[from]) {
            std::ostringstream link;
            // URL escaping comes first because the browser undoes the HTML escaping first, then
            // the percent escaping. The file "a%2Fb.png" is linked as "a%252Fb.png", which decodes
            // once to the real name.
            url_escaped(link, shot->file);
            out << "<li><figure><a href=\"";
            html_escaped(out, link.str());
            out << "\"><img src=\"";
            html_escaped(out, link.str());
            out << "\" alt=\"";
            html_escaped(out, shot->title);
            out << "\" loading=\"lazy\"></a><figcaption>";
            html_escaped(out, shot->title);
            out << "<br><code>";
            html_escaped(out, shot->screen);
            out << "</code></figcaption></figure></li>\n";
        }
        out << "</ul>\n</section>\n";
    }
    out << "</body>\n</html>\n";
}

// Both pictures must hold width x height x 4 bytes, for the loops index them without a check. The
// first pass marks and counts differing pixels; the second paints only if the count passes the
// tolerance, so a match returns its count with an empty picture.
Difference compare_shots(const Pixels& shot, const Pixels& golden, const Tolerance& tolerance) {
    Difference result;
    if (shot.width != golden.width || shot.height != golden.height) {
        result.same_size = false;
        result.differs = true;
        // Counts the new shot's pixels, not the golden's; the picture is the shot undimmed, as
        // pixels of unlike sizes are not paired.
        result.pixels = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height);
        result.picture = shot;
        return result;
    }
    const std::size_t count = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height);
    std::vector<bool> differing(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (std::abs(int{shot.rgba[i * 4 + c]} - int{golden.rgba[i * 4 + c]}) > tolerance.channel) {
                differing[i] = true;
                ++result.pixels;
                break;
            }
        }
    }
    // For 420 x 860 the limit is 361200 x 0.0001 = 36.12, so 36 differing pixels match and 37 do
    // not. An empty picture gives 0 > 0 and matches.
    result.differs = static_cast<double>(result.pixels) > tolerance.fraction * static_cast<double>(count);
    if (!result.differs) return result;
    result.picture = shot;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* pixel = &result.picture.rgba[i * 4];
        // Dimmed channels run from 64 (for 0) to 149 (for 255: 85 + 64), so pure red stands apart
        // from every dimmed pixel.
        if (differing[i]) {
            pixel[0] = 0xFF;
            pixel[1] = 0x00;
            pixel[2] = 0x00;
        } else {
            // The rest, a third as bright over grey: it shows where, not what.
            for (std::size_t c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(0x40 + pixel[c] / 3);
        }
        pixel[3] = 0xFF;
    }
    return result;
}

} // namespace app::window
