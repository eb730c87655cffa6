#pragma once

#include "connectors/message/inbox.hpp"
#include "core/mail_message.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::message {

/// Reads a whole message, or a header block alone. None when it has no usable sender. The fallbacks
/// stand in for a missing Message-ID and an unreadable Date; a source that has no time of its own
/// for the message gives the present. `sent` is the Date as the source has read it already, if it has.
[[nodiscard]] std::optional<MailMessage> from_rfc822(std::string_view raw, std::string fallback_id,
                                                     UtcMoment fallback_time, const Inbox& inbox = {},
                                                     std::optional<UtcMoment> sent = std::nullopt);

} // namespace keldora::message
