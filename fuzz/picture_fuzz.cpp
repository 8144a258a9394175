// Fuzz target: the pictures of a content (a document, a NUL, then the bytes of its pictures).
#include "fuzz/target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return screens_fuzz::check(&screens_fuzz::picture_property, "picture_fuzz", data, size);
}
