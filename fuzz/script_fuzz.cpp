// Fuzz target: the parser of `screens play` scripts, with any bytes.
#include "fuzz/target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return screens_fuzz::check(&screens_fuzz::script_property, "script_fuzz", data, size);
}
