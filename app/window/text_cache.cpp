// The cache of shaped texts and their lines' textures.
#include "app/window/text_cache.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <functional>

namespace app::window {
namespace {

// Past these the entries that were not used in the last frames go: a screen of many labels
// lays out every one of them, but draws only those in sight.
constexpr std::size_t entry_budget = 4096;
// 48 MiB, or 12,582,912 pixels at 4 bytes each. Both budgets are checked only in end_frame, so a
// single frame may go past them.
constexpr std::size_t texture_budget = std::size_t{48} * 1024 * 1024;

// Widths that differ by a fraction share one layout: 120.2 and 120.9 both give 120. Zero and
// negative widths give 1.
int whole_width(float width) noexcept { return std::max(1, static_cast<int>(std::floor(width))); }

} // namespace

std::size_t TextCache::KeyHash::operator()(const Key& key) const noexcept {
    const std::size_t text = std::hash<std::string>{}(key.text);
    return text ^ (static_cast<std::size_t>(key.width) * std::size_t{0x9E3779B97F4A7C15U}) ^ static_cast<std::size_t>(key.style);
}

TextCache::TextCache(const TextShaper& shaper, SDL_Renderer* renderer) : shaper_(shaper), renderer_(renderer) {}

// The entries hold raw texture pointers, so the renderer must still exist when the cache is
// destroyed.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_)
        free_textures(entry);
}

// Marks the entry as used in this frame, which keeps end_frame from dropping it. The reference
// survives later insertions, since an unordered_map does not move its elements when it rehashes.
TextCache::Entry& TextCache::entry(std::string_view text, float width, TextStyle style) {
    Key key{std::string(text), whole_width(width), style};
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        Entry made;
        made.shaped = shaper_.shape(text, key.width, style);
        found = entries_.emplace(std::move(key), std::move(made)).first;
    }
    found->second.used = frame_;
    return found->second;
}

const ShapedText& TextCache::layout(std::string_view text, float width, TextStyle style) {
    return entry(text, width, style).shaped;
}

// A hit does not renew the entry's age, so measuring alone does not keep a text in the cache.
int TextCache::height(std::string_view text, float width, TextStyle style) {
    Key key{std::string(text), whole_width(width), style};
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second.shaped.height;
    return shaper_.height(text, key.width, style);
}

void TextCache::draw(ImDrawList& list, std::string_view text, float width, TextStyle style, ImU32 colour, ImVec2 at,
                     const ImVec4& clip) {
    Entry& e = entry(text, width, style);
    const ShapedText& shaped = e.shaped;
    if (renderer_ == nullptr || shaped.lines.empty()) return;
    // Drawn in its own colour, the alpha left to the vertices: colour emoji stay as they are.
    const std::uint32_t rgb = ((colour & 0xFFU) << 16) | (colour & 0xFF00U) | ((colour >> 16) & 0xFFU);
    // Each colour has its own set of textures, with alpha left out of the match: 0x80112233 and
    // 0xFF112233 both look for 0x332211, so a fade reuses the same textures.
    auto ink = std::find_if(e.inks.begin(), e.inks.end(), [rgb](const Lines& lines) { return lines.colour == rgb; });
    if (ink == e.inks.end()) {
        e.inks.push_back(Lines{rgb, std::vector<SDL_Texture*>(shaped.lines.size(), nullptr)});
        // Taken anew because push_back may have moved the elements and left the old iterator
        // invalid.
        ink = std::prev(e.inks.end());
    }
    // Whole pixels keep the texture's pixels on the screen's, so that filtering does not blur the
    // glyphs.
    const float x0 = std::floor(at.x);
    const float y0 = std::floor(at.y);
    const int box = whole_width(width);
    // The lines are in order from the top: the first one in sight is found by a search.
    const auto first = std::partition_point(shaped.lines.begin(), shaped.lines.end(), [&](const TextLine& line) {
        // A line whose bottom only touches the clip's top is out of sight: with y0 = 10, top 20
        // and height 15 it ends at 45 and is skipped when clip.y is 45.
        return y0 + static_cast<float>(line.top + line.height) <= clip.y;
    });
    for (auto line = first; line != shaped.lines.end(); ++line) {
        const float top = y0 + static_cast<float>(line->top);
        if (top >= clip.w) break;
        if (line->width <= 0) continue;
        const auto index = static_cast<std::size_t>(line - shaped.lines.begin());
        SDL_Texture*& texture = ink->textures[index];
        if (texture == nullptr) {
            SDL_Surface* surface = shaper_.render_line(text, shaped, index, style, rgb);
            // The slot stays null after a failure, so the next draw tries this line again.
            if (surface == nullptr) continue;
            texture = SDL_CreateTextureFromSurface(renderer_, surface);
            SDL_FreeSurface(surface);
            if (texture == nullptr) continue;
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            // Must be the same sum that free_textures subtracts, or the total drifts away from
            // what is held.
            texture_bytes_ += static_cast<std::size_t>(line->width) * static_cast<std::size_t>(line->height) * 4;
        }
        const float left = x0 + static_cast<float>(shaped.line_x(index, box));
        list.AddImage(texture, ImVec2(left, top),
                      ImVec2(left + static_cast<float>(line->width), top + static_cast<float>(line->height)),
                      ImVec2(0.0F, 0.0F), ImVec2(1.0F, 1.0F), IM_COL32(255, 255, 255, (colour >> 24) & 0xFFU));
    }
}

// Keeps the layout, so the entry stays usable and a later draw makes its textures again.
void TextCache::free_textures(Entry& e) {
    for (Lines& lines : e.inks) {
        for (std::size_t i = 0; i < lines.textures.size(); ++i) {
            if (lines.textures[i] == nullptr) continue;
            SDL_DestroyTexture(lines.textures[i]);
            const TextLine& line = e.shaped.lines[i];
            texture_bytes_ -= static_cast<std::size_t>(line.width) * static_cast<std::size_t>(line.height) * 4;
        }
    }
    e.inks.clear();
}

// Must follow rendering, because the draw lists still refer to textures that may be destroyed
// here.
void TextCache::end_frame() {
    if (entries_.size() > entry_budget || texture_bytes_ > texture_budget) {
        // The oldest go first, down to half of each budget; what this frame used stays.
        std::vector<std::pair<std::uint64_t, const Key*>> ages;
        ages.reserve(entries_.size());
        for (const auto& [key, e] : entries_) {
            if (e.used < frame_) ages.emplace_back(e.used, &key);
        }
        std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [used, key] : ages) {
            // Both totals must be down to half, so 4097 entries shrink to 2048 and the next frames
            // need no clearing at once. If too few entries are old enough, the cache stays larger.
            if (entries_.size() <= entry_budget / 2 && texture_bytes_ <= texture_budget / 2) break;
            const auto found = entries_.find(*key);
            // Comes before the erase, since an Entry does not destroy its textures itself.
            free_textures(found->second);
            entries_.erase(found);
        }
    }
    ++frame_;
}

void TextCache::drop_textures() {
    for (auto& [key, e] : entries_)
        free_textures(e);
}

} // namespace app::window
