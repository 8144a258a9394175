// How much of each long-running test to do: all of it normally, a share under the sanitizers.
#pragma once

namespace screens_reliability {

// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature (which GCC 12 lacks).
#if defined(__SANITIZE_ADDRESS__)
#define SCREENS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCREENS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef SCREENS_ADDRESS_SANITIZER
#define SCREENS_ADDRESS_SANITIZER 0
#endif

inline constexpr bool sanitized = SCREENS_ADDRESS_SANITIZER != 0;

/// An instrumented, unoptimised build runs each step many times slower; it still runs every
/// kind of case, only fewer of them.
inline constexpr int sanitizer_share = 4;

[[nodiscard]] constexpr int scaled(int count) noexcept { return sanitized ? count / sanitizer_share : count; }

} // namespace screens_reliability
