#include "base/memory.hpp"

#include <malloc.h>

namespace keldora::memory {

void give_back()
{
    // Whether anything was handed back changes nothing for the caller.
    static_cast<void>(::malloc_trim(0));
}

} // namespace keldora::memory
