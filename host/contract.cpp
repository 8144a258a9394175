// Where a broken contract stops the program.
#include "host/contract.hpp"

#include <cstdio>
#include <cstdlib>

namespace host::detail {

void contract_failure(std::string_view what, const char* file, unsigned line) noexcept {
    std::fprintf(stderr, "%s:%u: contract broken: %.*s\n", file, line, static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace host::detail
