// The pictures of the screens in sight: decoded by SDL2_image on a worker thread, made into
// textures on the main thread a few at a time, and kept only while their screen is open or
// was the last one. A picture that cannot be decoded (the file changed since the content was
// checked) is broken, with the reason, and is drawn as a box with its words.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/pictures.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace app::window {

/// The size a picture of `width` by `height` pixels is drawn in a column `room` pixels wide:
/// as wide as the column, but never wider than its own width times the scale, its shape kept.
struct DrawnSize {
    float width = 0.0F;
    float height = 0.0F;
};
[[nodiscard]] DrawnSize drawn_size(std::uint32_t width, std::uint32_t height, float room, float scale) noexcept;

/// Where a picture is.
struct PictureState {
    enum class Is : unsigned char { Loading, Ready, Broken };
    Is is = Is::Loading;
    SDL_Texture* texture = nullptr; ///< when ready
    int width = 0;                  ///< of the decoded picture
    int height = 0;
    std::string_view problem; ///< why it is broken, to follow its name: "is no PNG or JPEG picture"
};

class PictureCache {
public:
    /// `wake` is called on the worker thread whenever a picture is decoded or broken, so that
    /// a loop that sleeps until an event comes draws it (it pushes an SDL user event).
    PictureCache(const content::PictureFiles& files, std::function<void()> wake);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /// A screen was shown with these pictures, in content order: those not yet here are
    /// decoded in that order, before any other still waiting; the pictures of screens before
    /// the last one go.
    void show_screen(const std::vector<std::string>& paths);

    /// Textures made from what the worker decoded, until `budget_seconds` have gone by (one at
    /// least), after the textures of pictures that went are freed, a few a frame. True when
    /// more are waiting for the next frame.
    bool upload(SDL_Renderer* renderer, double budget_seconds);

    /// The state of a picture; Loading for one not asked for.
    [[nodiscard]] PictureState state(std::string_view path) const;

    /// Messages about pictures that broke since the last call, for the log.
    [[nodiscard]] std::vector<std::string> take_problems();

    /// The renderer lost its textures (a device reset): the pictures are decoded again.
    void drop_textures();

    /// Whether anything is being decoded or waits for its texture.
    [[nodiscard]] bool busy() const;
    /// The pictures held, and the bytes of their textures.
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] std::size_t texture_bytes() const noexcept { return texture_bytes_; }

private:
    struct Entry {
        std::uint64_t id = 0;
        std::uint64_t screen = 0; ///< the last screen shown that has it
        PictureState::Is is = PictureState::Is::Loading;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::string problem;
    };
    struct Job {
        std::uint64_t id;
        std::string path;
    };
    struct Done {
        std::uint64_t id;
        SDL_Surface* surface; ///< nullptr when broken
        std::string problem;
    };

    void work();
    void ask(Entry& entry, const std::string& path, std::deque<Job>& front);
    void release(Entry& entry);
    void bury(Entry& entry);

    const content::PictureFiles& files_;
    std::function<void()> wake_;

    // The main thread's own.
    std::map<std::string, Entry, std::less<>> entries_;
    std::uint64_t screen_ = 0;
    std::uint64_t next_id_ = 1;
    std::size_t texture_bytes_ = 0;
    std::vector<std::string> problems_;
    /// Textures of pictures that went, with their bytes: freed by upload, not by the change,
    /// since freeing ten large textures at once costs a frame.
    std::vector<std::pair<SDL_Texture*, std::size_t>> gone_;

    // Shared with the worker, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<Job> jobs_;
    std::deque<Done> done_;
    std::uint64_t working_on_ = 0;
    bool stop_ = false;

    std::thread worker_;
};

} // namespace app::window
