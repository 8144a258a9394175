// How much of each long-running test to do: all of it normally, a share under the sanitizers.
#pragma once

namespace screens_reliability {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

/// An instrumented, unoptimised build runs each step many times slower; it still runs every
/// kind of case, only fewer of them.
inline constexpr int sanitizer_share = 4;

[[nodiscard]] constexpr int scaled(int count) noexcept { return sanitized ? count / sanitizer_share : count; }

} // namespace screens_reliability
