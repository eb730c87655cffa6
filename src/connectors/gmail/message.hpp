#pragma once

#include "connectors/gmail/records.hpp"
#include "connectors/message/inbox.hpp"
#include "core/mail_message.hpp"

namespace keldora::gmail {

/// None when it has no payload or no sender. `now` is its time when it tells no other.
[[nodiscard]] std::optional<MailMessage> message_of(const Message& message, UtcMoment now, const message::Inbox& inbox);

} // namespace keldora::gmail
