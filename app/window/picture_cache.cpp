// Decoding pictures off the frame loop, and their textures on it.
#include "app/window/picture_cache.hpp"

#include "content/escape.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <utility>

namespace app::window {

// Decodes pictures on a worker thread and turns them into textures on the frame thread.
// show_screen queues jobs, work decodes them into done_, and upload matches each result to its
// entry by id and makes the texture. The mutex guards what both threads share: jobs_, done_,
// working_on_ and stop_; entries_, gone_ and the byte count belong to the frame thread. Textures
// that go out of use wait in gone_ until upload destroys them within its time budget. In
// drawn_size, 400 by 300 in a room of 250 at scale 1 gives 250 by 188.
DrawnSize drawn_size(std::uint32_t width, std::uint32_t height, float room, float scale) noexcept {
    if (width == 0 || height == 0 || !(room > 0.0F)) return {};
    const float own = static_cast<float>(width) * (scale > 0.0F ? scale : 1.0F);
    const float w = std::floor(std::min(room, own));
    return DrawnSize{w, std::round(w * static_cast<float>(height) / static_cast<float>(width))};
}

namespace {

/// The picture decoded into a surface that the renderer takes as it is, or why it cannot be:
/// read within the limits of the content's check, and checked again as the check does,
/// since the file may have changed since.
SDL_Surface* decode(const content::PictureFiles& files, const std::string& path, std::string& problem) {
    content::PictureBytes read = files.read(path);
    if (!read.bytes) {
        problem = read.error;
        return nullptr;
    }
    if (const content::DecodedInfo info = content::inspect_picture(*read.bytes); !info.info) {
        problem = info.error;
        return nullptr;
    }
    // The stream reads straight from read.bytes without a copy, so the bytes must outlive the
    // decoding. The 1 below makes IMG_Load_RW close the stream, on failure as well.
    SDL_RWops* in = SDL_RWFromConstMem(read.bytes->data(), static_cast<int>(read.bytes->size()));
    SDL_Surface* decoded = in != nullptr ? IMG_Load_RW(in, 1) : nullptr;
    if (decoded == nullptr) {
        problem = std::string("cannot be decoded: ") + IMG_GetError();
        return nullptr;
    }
    // One fixed format of 4 bytes a pixel, the figure that the texture byte count uses.
    SDL_Surface* ready = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (ready == nullptr) problem = std::string("cannot be converted: ") + SDL_GetError();
    return ready;
}

} // namespace

PictureCache::PictureCache(const content::PictureFiles& files, std::function<void()> wake)
    : files_(files), wake_(std::move(wake)) {
    // Once, here: SDL2_image loads its PNG and JPEG decoders on first use, which the worker
    // should not race for.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Started last, when the members that work uses are set and the decoders are loaded.
    worker_ = std::thread([this] { work(); });
}

// The worker is joined before done_ is emptied, which is why that loop needs no lock. Textures are
// destroyed here, so the renderer that made them must still exist.
PictureCache::~PictureCache() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wanted_.notify_all();
    worker_.join();
    for (Done& done : done_) {
        if (done.surface != nullptr) SDL_FreeSurface(done.surface);
    }
    for (auto& [path, entry] : entries_)
        release(entry);
    for (const auto& [texture, bytes] : gone_)
        SDL_DestroyTexture(texture);
}

void PictureCache::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        working_on_ = job.id;
        // Decoding runs unlocked so that the frame thread is not held up. Meanwhile the job is in
        // neither queue, and working_on_ is what keeps busy() true.
        lock.unlock();
        std::string problem;
        SDL_Surface* surface = decode(files_, job.path, problem);
        lock.lock();
        working_on_ = 0;
        done_.push_back(Done{job.id, surface, std::move(problem)});
        lock.unlock();
        // Called without the lock, so a callback that reaches busy() or another locking method
        // does not deadlock.
        if (wake_) wake_();
        lock.lock();
    }
}

// A fresh id each time means that a result from an earlier request no longer matches the entry.
// The job goes into the caller's own queue, which is merged into jobs_ under the lock in one step.
void PictureCache::ask(Entry& entry, const std::string& path, std::deque<Job>& front) {
    entry.id = next_id_++;
    entry.is = PictureState::Is::Loading;
    front.push_back(Job{entry.id, path});
}

void PictureCache::release(Entry& entry) {
    if (entry.texture != nullptr) {
        SDL_DestroyTexture(entry.texture);
        // Must mirror what upload added: an 800 by 600 picture counts 1,920,000 bytes.
        texture_bytes_ -= static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
        entry.texture = nullptr;
    }
}

// Puts off the destruction, which can be slow for many textures; the bytes stay in texture_bytes_
// until the texture is really destroyed.
void PictureCache::bury(Entry& entry) {
    if (entry.texture == nullptr) return;
    gone_.emplace_back(entry.texture, static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4);
    entry.texture = nullptr;
}

void PictureCache::show_screen(const std::vector<std::string>& paths) {
    ++screen_;
    std::deque<Job> front;
    for (const std::string& path : paths) {
        // A path listed twice is made and queued once, since the second try_emplace finds the
        // entry.
        auto [found, made] = entries_.try_emplace(path);
        found->second.screen = screen_;
        if (made) ask(found->second, path, front);
    }
    std::vector<std::uint64_t> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Keeps the pictures of this screen and the one before, so going straight back needs no
        // decoding: one last shown on screen 4 survives screen 5 and goes at screen 6.
        if (it->second.screen + 1 >= screen_) {
            ++it;
            continue;
        }
        gone.push_back(it->second.id);
        bury(it->second);
        it = entries_.erase(it);
    }
    {
        const std::lock_guard lock(mutex_);
        // A picture that went is not decoded; one decoded meanwhile is freed by upload.
        std::erase_if(jobs_, [&](const Job& job) { return std::find(gone.begin(), gone.end(), job.id) != gone.end(); });
        // Put ahead of older jobs so that the new screen's pictures are decoded first. The
        // elements are moved out but front keeps its size, so the test below still tells whether
        // anything was added.
        jobs_.insert(jobs_.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));
    }
    if (!front.empty()) wanted_.notify_one();
}

// Called on the renderer's thread; true means that work is left for another frame. Destroying old
// textures may take half the budget beyond its minimum of two, then finished pictures follow.
bool PictureCache::upload(SDL_Renderer* renderer, double budget_seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto spent = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // Two a frame at least, whatever the budget, so that memory is given back soon.
    for (int freed = 0; !gone_.empty() && (freed < 2 || spent() < budget_seconds / 2.0); ++freed) {
        SDL_DestroyTexture(gone_.back().first);
        texture_bytes_ -= gone_.back().second;
        gone_.pop_back();
    }
    for (bool first = true;; first = false) {
        Done done{};
        {
            const std::lock_guard lock(mutex_);
            if (done_.empty()) return !gone_.empty();
            // The first finished picture is taken even when the budget is already spent, so that
            // each call makes progress.
            if (!first && spent() >= budget_seconds) return true;
            done = std::move(done_.front());
            done_.pop_front();
        }
        const auto owner = std::find_if(entries_.begin(), entries_.end(),
                                        [&](const auto& item) { return item.second.id == done.id; });
        // The picture was dropped or asked for again while it was being decoded, so its surface
        // has no owner and is freed here.
        if (owner == entries_.end()) {
            if (done.surface != nullptr) SDL_FreeSurface(done.surface);
            continue;
        }
        Entry& entry = owner->second;
        if (done.surface != nullptr) {
            entry.texture = renderer != nullptr ? SDL_CreateTextureFromSurface(renderer, done.surface) : nullptr;
            entry.width = done.surface->w;
            entry.height = done.surface->h;
            SDL_FreeSurface(done.surface);
            if (entry.texture == nullptr) {
                done.problem = std::string("cannot be made into a texture: ") + SDL_GetError();
            } else {
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
                texture_bytes_ += static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
            }
        }
        // A missing texture covers both failures: done.problem holds the decoder's reason, or the
        // one set above when the texture could not be made.
        if (entry.texture != nullptr) {
            entry.is = PictureState::Is::Ready;
        } else {
            entry.is = PictureState::Is::Broken;
            entry.problem = std::move(done.problem);
            problems_.push_back("the picture " + content::in_quotes(owner->first) + " (" +
                                content::escaped(files_.shown(owner->first)) + ") " + entry.problem);
        }
    }
}

PictureState PictureCache::state(std::string_view path) const {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return {};
    const Entry& entry = found->second;
    return PictureState{entry.is, entry.texture, entry.width, entry.height, entry.problem};
}

std::vector<std::string> PictureCache::take_problems() { return std::exchange(problems_, {}); }

// Destroys the textures at once and queues their pictures anew under new ids. Loading entries are
// skipped, as their decoded surfaces do not depend on a texture, and Broken ones stay broken.
void PictureCache::drop_textures() {
    for (const auto& [texture, bytes] : gone_) {
        SDL_DestroyTexture(texture);
        texture_bytes_ -= bytes;
    }
    gone_.clear();
    std::deque<Job> again;
    for (auto& [path, entry] : entries_) {
        if (entry.is != PictureState::Is::Ready) continue;
        release(entry);
        ask(entry, path, again);
    }
    {
        const std::lock_guard lock(mutex_);
        jobs_.insert(jobs_.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
    }
    if (!again.empty()) wanted_.notify_one();
}

bool PictureCache::busy() const {
    const std::lock_guard lock(mutex_);
    return !jobs_.empty() || !done_.empty() || working_on_ != 0 || !gone_.empty();
}

} // namespace app::window
