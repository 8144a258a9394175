// Under the sanitizers, LeakSanitizer really judges every test: it is on, nothing suppresses
// its reports, and it finds a block that nothing points to.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/reliability/scale.hpp"

#if SCREENS_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace screens_reliability {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(LeakCheck, IsOnWithoutSuppressionsUnderTheSanitizers) {
    if (!sanitized) GTEST_SKIP() << "a build without AddressSanitizer has no leak checker";
    EXPECT_EQ(environment("ASAN_OPTIONS").find("detect_leaks=0"), std::string::npos);
    EXPECT_EQ(environment("LSAN_OPTIONS").find("suppressions"), std::string::npos);
    EXPECT_EQ(environment("ASAN_OPTIONS").find("suppressions"), std::string::npos);
#if SCREENS_ADDRESS_SANITIZER
    // A block whose only pointer is hidden, made on a thread whose stack is gone by the check,
    // so that no stale copy of the pointer keeps it reachable.
    constexpr std::uintptr_t mask = 0x5A5A5A5A5A5A5A5AULL;
    std::uintptr_t hidden = 0;
    std::thread([&] { hidden = reinterpret_cast<std::uintptr_t>(std::malloc(4096)) ^ mask; }).join();
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer did not see an unreachable block";
    std::free(reinterpret_cast<void*>(hidden ^ mask));
#endif
}

} // namespace
} // namespace screens_reliability
