#pragma once

#include "connectors/message/inbox.hpp"
#include "core/mail_message.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::message {

/// Reads a whole message, or a header block alone. None when it has no usable sender. The fallbacks
/// stand in for a missing Message-ID and an unreadable Date; a source that has no time of its own
/// for the message gives the present.
[[nodiscard]] std::optional<MailMessage> from_rfc822(std::string_view raw, std::string fallback_id,
                                                     UtcMoment fallback_time, const Inbox& inbox = {});

} // namespace keldora::message
