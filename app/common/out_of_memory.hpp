// Running out of memory ends a program with one line that says so, not with an abort.
#pragma once

#include <functional>

namespace app {

/// Names what the program is doing while it lives ("reading the script"), for the line that
/// says it ran out of memory. Scopes nest; a scope left by the exception keeps its name, so
/// that the line names the innermost one.
class Doing {
public:
    explicit Doing(const char* what) noexcept;
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;
    ~Doing();

private:
    const char* previous_;
    int exceptions_;
};

/// Runs `body` and gives its status; when it throws std::bad_alloc, writes
/// "PROGRAM: out of memory while DOING" on standard error, allocating nothing, and gives
/// the status of Outcome::OutOfMemory.
int run_within_memory(const char* program, const std::function<int()>& body);

} // namespace app
