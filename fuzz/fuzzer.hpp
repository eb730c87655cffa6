#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace keldora {

/// Each fuzzer defines this: what Keldora does with bytes that a stranger has chosen.
void fuzz(std::string_view input);

/// For what has to hold whatever the input is.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "It is not true that %s\n", what);
        std::abort();
    }
}

} // namespace keldora

extern "C" [[gnu::used]] inline int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    keldora::fuzz({reinterpret_cast<const char*>(bytes), size});
    return 0;
}
