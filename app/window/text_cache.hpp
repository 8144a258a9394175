// Shaped texts drawn through Dear ImGui: each text laid out once for its width and style, and
// each of its lines made into a texture the first time it is seen, kept while it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/window/shaped_text.hpp"
#include "imgui.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace app::window {

class TextCache {
public:
    /// Textures are made for `renderer` (nullptr: none are, for measuring only).
    TextCache(const TextShaper& shaper, SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The text laid out in `width` pixels; the reference holds until the next end_frame.
    [[nodiscard]] const ShapedText& layout(std::string_view text, float width, TextStyle style);
    /// How high the text is in `width`: laid out, but kept only if it already was, so that
    /// measuring a screen of thousands of labels keeps none of those out of sight.
    [[nodiscard]] int height(std::string_view text, float width, TextStyle style);

    /// Draws the text with its top left at `at`, laid out in `width`, in `colour`; only the
    /// lines that cross `clip` (left, top, right, bottom) get textures and are drawn.
    void draw(ImDrawList& list, std::string_view text, float width, TextStyle style, ImU32 colour, ImVec2 at,
              const ImVec4& clip);

    /// After the frame was rendered: what went unused for a while goes, textures first,
    /// once the cache holds more than its budget.
    void end_frame();
    /// The renderer lost its textures (a device reset): they are made again when drawn.
    void drop_textures();

    [[nodiscard]] std::size_t texture_bytes() const noexcept { return texture_bytes_; }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Key {
        std::string text;
        int width;
        TextStyle style;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Lines {
        std::uint32_t colour;
        std::vector<SDL_Texture*> textures; ///< per line; nullptr until drawn
    };
    struct Entry {
        ShapedText shaped;
        std::vector<Lines> inks;
        std::uint64_t used = 0;
    };

    Entry& entry(std::string_view text, float width, TextStyle style);
    void free_textures(Entry& entry);

    const TextShaper& shaper_;
    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::uint64_t frame_ = 1;
    std::size_t texture_bytes_ = 0;
};

} // namespace app::window
