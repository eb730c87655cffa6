#pragma once

/// Where a message came in to the receiving side. Each server puts its headers on top of those that it was handed,
/// so what stands above that point only the receiving side's own servers can have written.

#include "connectors/message/headers.hpp"

#include <cstddef>
#include <span>

namespace keldora::message {

/// The index of the first `Received` header that records a hop from a host outside the receiving side, or the number
/// of fields when none does. A hop is inside when every host that it names is this computer's, a private network's,
/// or of the organisation that received the mail last; when in doubt, it came from outside.
[[nodiscard]] std::size_t way_in(std::span<const Headers::Field> fields);

} // namespace keldora::message
