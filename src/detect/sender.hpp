#pragma once

/// What a mail's envelope says: who sent it, and whether it can be from a service at all.

#include "core/mail_message.hpp"

#include <string_view>

namespace keldora::extract {

/// In lower case; empty for an address without "@".
[[nodiscard]] std::string domain_of(std::string_view address);

/// A domain whose addresses anyone can have.
[[nodiscard]] bool is_free_mail(std::string_view domain);

/// Whether two addresses share a domain that is not a free-mail provider's.
[[nodiscard]] bool same_organisation(std::string_view a, std::string_view b);

/// Replies, purchase orders and mail from colleagues are never a service's notice.
[[nodiscard]] bool skip_message(const MailMessage& mail);

/// The catalogue's name for the sender, else its own without decoration, else its domain's.
[[nodiscard]] std::string service_name(const MailMessage& mail);

/// Only for senders in the catalogue, and only on their own domains: a link in mail is not to be trusted.
[[nodiscard]] std::optional<std::string> cancel_link(const MailMessage& mail);

} // namespace keldora::extract
