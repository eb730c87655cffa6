#pragma once

#include "base/clock.hpp"
#include "connectors/trust.hpp"

namespace keldora::connectors {

/// What every mailbox on a server is reached with.
struct Network {
    const Clock& clock; ///< For the look-back, the life of tokens, pauses between tries and time limits.
    Trust trust;
};

} // namespace keldora::connectors
