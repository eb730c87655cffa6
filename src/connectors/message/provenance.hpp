#pragma once

/// What a message's headers prove of where it came from, and whether it was meant for the inbox's owner.

#include "connectors/message/headers.hpp"
#include "connectors/message/inbox.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

struct Provenance {
    std::vector<std::string> authentication; ///< The receiving side's own `Authentication-Results`.
    bool plain_sender = false;
    bool to_owner = false;   ///< In `To` or `Cc`.
    bool from_owner = false; ///< Its sender is one of the inbox's own.
};

/// `sender` is the address that was read from the headers' `From`.
[[nodiscard]] Provenance provenance(const Headers& headers, std::string_view sender, const Inbox& inbox);

} // namespace keldora::message
