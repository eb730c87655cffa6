#pragma once

/// What the process holds of the memory that it has freed.

namespace keldora::memory {

/// Has each large block handed back to the system as soon as it is freed. For `main`, before any thread starts.
void keep_large_blocks_apart();

/// Hands back to the system the memory that the allocator keeps from blocks already freed. A state of thousands
/// of records is made, written and dropped again in bursts, and the allocator's arenas would otherwise hold on to
/// the largest burst for the life of the process.
void give_back();

} // namespace keldora::memory
