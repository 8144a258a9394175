// The body of every fuzz target: a broken property stops the run with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/properties.hpp"

namespace screens_fuzz {

inline int check(Verdict (*property)(std::string_view), const char* target, const std::uint8_t* data,
                 std::size_t size) {
    // libFuzzer hands over bytes; every reader here takes text as bytes.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const Verdict broken = property(text)) {
        std::fprintf(stderr, "%s: %s\n", target, broken->c_str());
        std::abort();
    }
    return 0;
}

} // namespace screens_fuzz
