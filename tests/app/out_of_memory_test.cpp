// Running out of memory: one line naming what the program was doing, and its own exit status.
#include <gtest/gtest.h>
#include <new>
#include <string>

#include "app/common/out_of_memory.hpp"

namespace {

// Each body throws `std::bad_alloc` or returns, inside none, one or two `app::Doing` scopes, and
// `run_within_memory` must turn that into a status and at most one line on standard error.
TEST(OutOfMemory, IsOneLineNamingTheInnermostScopeAndItsExitStatus) {
    struct Row {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture.
        int (*body)();
        int status;
        std::string err;
    };
    const Row rows[] = {
        {"no scope", []() -> int { throw std::bad_alloc(); }, 3, "screens: out of memory while running\n"},
        {"nested scopes",
         []() -> int {
             const app::Doing outer("reading the script");
             // The throw destroys both scopes on its way out of the body, yet the message must
             // still name this inner one.
             const app::Doing inner("checking the content");
             throw std::bad_alloc();
         },
         3, "screens: out of memory while checking the content\n"},
        {"a scope left before",
         []() -> int {
             { const app::Doing done("reading the script"); }
             // The earlier scope has closed, so its text must not linger.
             const app::Doing now("running the script");
             throw std::bad_alloc();
         },
         3, "screens: out of memory while running the script\n"},
        {"enough memory", [] { const app::Doing doing("checking the content"); return 1; }, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing::internal::CaptureStderr();
        const int status = app::run_within_memory("screens", row.body);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err);
        // Without a failure the body's own value, 1, comes back unchanged.
        EXPECT_EQ(status, row.status);
    }
}

} // namespace
