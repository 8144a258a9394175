// libfirst_frame.so, preloaded into screens-app by bench/window: wraps SDL's present calls
// and keeps, in a small file mapped into memory, the wall-clock time of the first frame
// presented and the number of frames presented so far. No system call per frame.
//
// The file (FIRST_FRAME_FILE) holds two little-endian 64-bit words: the CLOCK_REALTIME
// nanoseconds of the first present (0 until then), and the count of presents.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;

namespace {

struct Counters {
    std::uint64_t first_frame_ns;
    std::uint64_t presents;
};

Counters* counters() noexcept {
    static Counters* mapped = [] () -> Counters* {
        const char* path = std::getenv("FIRST_FRAME_FILE");
        if (path == nullptr) return nullptr;
        const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return nullptr;
        if (::ftruncate(fd, sizeof(Counters)) != 0) {
            ::close(fd);
            return nullptr;
        }
        void* at = ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<Counters*>(at);
    }();
    return mapped;
}

void presented() noexcept {
    Counters* c = counters();
    if (c == nullptr) return;
    if (c->presents++ == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        c->first_frame_ns = static_cast<std::uint64_t>(now.tv_sec) * 1000000000U + static_cast<std::uint64_t>(now.tv_nsec);
    }
}

template <class Function>
Function next(const char* name) noexcept {
    Function f = nullptr;
    void* found = ::dlsym(RTLD_NEXT, name);
    std::memcpy(&f, &found, sizeof f);
    return f;
}

} // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real != nullptr) real(renderer);
    presented();
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto real = next<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (real != nullptr) real(window);
    presented();
}

} // extern "C"
