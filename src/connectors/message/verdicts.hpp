#pragma once

/// Which of a message's `Authentication-Results` its receiving side wrote. Anybody can write the header into the
/// mail that they send, so only those that the receiving side put on top of it speak for the mail.

#include "connectors/message/headers.hpp"

#include <span>
#include <string>
#include <vector>

namespace keldora::message {

/// The receiving side's verdicts, unfolded and decoded, in the order in which they stand: those above the mail's way
/// in, and the first that names each of the provider's `provider_ids` wherever it stands ("" names the first header of
/// all, when it names no server).
[[nodiscard]] std::vector<std::string> own_verdicts(const Headers& headers, std::span<const std::string> provider_ids);

} // namespace keldora::message
