#include "base/memory.hpp"

#include <malloc.h>

namespace keldora::memory {

void keep_large_blocks_apart()
{
    // The allocator would otherwise raise this threshold to the size of the largest block freed, such as the text
    // of a whole state, and then keep every block below it in its arenas, where what a burst leaves behind stays.
    // Fixed at its first value, large blocks are mapped on their own and unmapped once freed.
    constexpr int threshold = 128 * 1024;
    static_cast<void>(::mallopt(M_MMAP_THRESHOLD, threshold));
}

void give_back()
{
    // Whether anything was handed back changes nothing for the caller.
    static_cast<void>(::malloc_trim(0));
}

} // namespace keldora::memory
