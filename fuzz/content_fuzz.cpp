// Fuzz target: the content reader (JSON text in), with any bytes.
#include "fuzz/target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return screens_fuzz::check(&screens_fuzz::content_property, "content_fuzz", data, size);
}
