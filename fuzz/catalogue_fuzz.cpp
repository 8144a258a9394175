// Fuzz target: catalogue membership and lookup, and the class registry's, with any bytes.
#include "fuzz/target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return screens_fuzz::check(&screens_fuzz::catalogue_property, "catalogue_fuzz", data, size);
}
