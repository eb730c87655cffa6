#pragma once

#include "connectors/message/headers.hpp"

#include <string>

namespace keldora::message {

/// Sixteen hexadecimal digits that tell one message from another by the headers that its sender and
/// its servers wrote. They stay the same wherever the message is moved, and whatever flags it gets.
[[nodiscard]] std::string fingerprint(const Headers& headers);

/// Sixteen hexadecimal digits made from `text` alone, the same on every computer and with every build.
[[nodiscard]] std::string digest(std::string_view text);

} // namespace keldora::message
