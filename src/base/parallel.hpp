#pragma once

#include <cstddef>
#include <functional>

namespace keldora {

/// Calls `work` once for each index below `count`, on this thread and, when there is enough to
/// share, on a few others. Returns when all calls have; an exception of theirs is thrown here.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace keldora
