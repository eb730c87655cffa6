#pragma once

/// Whether a mail may speak for a record: close it, move it or change its price. A sender's name is no proof.

#include "core/mail_message.hpp"
#include "core/trial.hpp"

#include <string>
#include <string_view>

namespace keldora::extract {

/// The part of a domain that one organisation registers: "mailer.netflix.com" gives "netflix.com", and
/// "news.amazon.co.uk" gives "amazon.co.uk".
[[nodiscard]] std::string registrable_domain(std::string_view domain);

/// A receiving server found the signature of the sender's domain forged.
[[nodiscard]] bool fails_authentication(const MailMessage& mail);

/// Its address is on one of the catalogue's domains for the service.
[[nodiscard]] bool is_from_service(const MailMessage& mail, std::string_view service);

/// The registrable domain of the mail's sender, which records found in it keep as their origin.
[[nodiscard]] std::string origin_of(const MailMessage& mail);

/// From the service itself, or from the organisation whose mail the record was found in: `origin`, or for
/// records found before origins were kept, the domain of its mail's id. A record added by hand answers only
/// to the service's own domains.
[[nodiscard]] bool speaks_for(const MailMessage& mail, const Trial& record, std::optional<std::string_view> origin);

} // namespace keldora::extract
