// Contract checks: a programmer's mistake stops the program with a message, in every build.
#pragma once

#include <string_view>

namespace host::detail {

[[noreturn]] void contract_failure(std::string_view what, const char* file, unsigned line) noexcept;

// The place comes from the builtins that GCC and clang share rather than from
// std::source_location, which clang 14 cannot compile with GCC's standard library. Each
// builtin is a default argument of its own: only then does it name the caller's line.
inline void expect(bool condition, std::string_view what, const char* file = __builtin_FILE(),
                   unsigned line = __builtin_LINE()) noexcept {
    if (!condition) [[unlikely]] contract_failure(what, file, line);
}

} // namespace host::detail
