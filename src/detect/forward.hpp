#pragma once

/// A mail that passes another one on: the forwarded original is what it is about.

#include "core/mail_message.hpp"

#include <optional>

namespace keldora::forward {

/// The mail that this one forwards, as it came to whoever forwarded it: its sender, subject and text, with the
/// forward's id, recipient and arrival. None when the mail forwards nothing. The original carries no proof of its
/// sender: only the forward reached this inbox.
[[nodiscard]] std::optional<MailMessage> original_of(const MailMessage& mail);

} // namespace keldora::forward
