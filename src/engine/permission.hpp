#pragma once

#include "base/names.hpp"

namespace keldora::engine {

/// Whether Keldora may show desktop notifications.
enum class Permission { allowed, denied, unasked, unavailable };

constexpr Names<4> names(Permission)
{
    return {"allowed", "denied", "unasked", "unavailable"};
}

} // namespace keldora::engine
