// Running out of memory ends a program with one line that says so.
#include "app/common/out_of_memory.hpp"

#include <cstring>
#include <exception>
#include <new>
#include <unistd.h>

#include "app/common/exit_status.hpp"

namespace app {
namespace {

thread_local const char* doing_now = "running";

void write_error(const char* text) noexcept {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

Doing::Doing(const char* what) noexcept : previous_(doing_now), exceptions_(std::uncaught_exceptions()) {
    doing_now = what;
}

Doing::~Doing() {
    if (std::uncaught_exceptions() == exceptions_) doing_now = previous_;
}

int run_within_memory(const char* program, const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // What the run held is freed by now; the line is still written without a stream.
        write_error(program);
        write_error(": out of memory while ");
        write_error(doing_now);
        write_error("\n");
        return exit_status(Outcome::OutOfMemory);
    }
}

} // namespace app
