#pragma once

#include "base/names.hpp"

#include <cstdint>

namespace keldora {

/// Never used twice, so a scan that is still running cannot reach a newer source.
using SourceId = std::int64_t;

enum class SourceState { connected, reading, needs_access, error };

constexpr Names<4> names(SourceState)
{
    return {"connected", "reading", "needs_access", "error"};
}

} // namespace keldora
