// Where a broken contract stops the program.
#include "host/contract.hpp"

#include <cstdio>
#include <cstdlib>

namespace host::detail {

void contract_failure(std::string_view what, std::source_location where) noexcept {
    std::fprintf(stderr, "%s:%u: contract broken: %.*s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), static_cast<int>(what.size()), what.data());
    std::abort();
}

} // namespace host::detail
