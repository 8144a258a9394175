// Contract checks: a programmer's mistake stops the program with a message, in every build.
#pragma once

#include <source_location>
#include <string_view>

namespace host::detail {

[[noreturn]] void contract_failure(std::string_view what, std::source_location where) noexcept;

inline void expect(bool condition, std::string_view what,
                   std::source_location where = std::source_location::current()) noexcept {
    if (!condition) [[unlikely]] contract_failure(what, where);
}

} // namespace host::detail
