#pragma once

/// What a mail's envelope says: who sent it, and whether it can be from a service at all.

#include "core/mail_message.hpp"
#include "detect/catalogue.hpp"
#include "detect/mail_text.hpp"

#include <string_view>

namespace keldora::extract {

/// In lower case; empty for an address without "@".
[[nodiscard]] std::string domain_of(std::string_view address);

/// A domain whose addresses anyone can have: a free-mail provider's, under any of its country domains, or a
/// service's that gives its customers addresses of their own.
[[nodiscard]] bool is_free_mail(std::string_view domain);

/// A domain from which many senders write, each its own words: a sending service's, a help desk's or a newsletter
/// platform's, or one under which a service hosts its customers.
[[nodiscard]] bool is_shared_sender(std::string_view domain);

/// The catalogue's service that the sender writes for: of a company that sells several, the one that the mail names
/// first, else the company itself. Null for a sender that the catalogue does not know.
[[nodiscard]] const catalogue::Service* sending_service(const MailMessage& mail);

/// Whether the mail comes from the service that it is about, as far as its sender shows: a sender that the catalogue
/// knows, or outside it, a domain of the sender's own that the reader's server proved. Either is no stranger writing
/// to a list, whatever the mail's footer says.
[[nodiscard]] bool from_a_service(const detect::Reading& reading);

/// Whether two addresses share a domain that is not a free-mail provider's.
[[nodiscard]] bool same_organisation(std::string_view a, std::string_view b);

/// Replies, purchase orders and mail from colleagues are never a service's notice.
[[nodiscard]] bool skip_message(const MailMessage& mail);

/// The catalogue's name for the sender, else its own without decoration, else its domain's.
[[nodiscard]] std::string service_name(const MailMessage& mail);

/// Only for senders in the catalogue, and only on their own domains: a link in mail is not to be trusted.
[[nodiscard]] std::optional<std::string> cancel_link(const MailMessage& mail);

} // namespace keldora::extract
