#pragma once

/// Whether a mail may speak for a record: close it, move it, change its price or pay it. A `From` line is written by
/// whoever sends the mail, so only the user's own receiving server can prove who did.

#include "core/mail_message.hpp"
#include "core/trial.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::extract {

/// The part of a domain that one organisation registers: "mailer.netflix.com" gives "netflix.com", and
/// "news.amazon.co.uk" gives "amazon.co.uk". Under a domain where a service hosts its customers, each customer
/// is an organisation of its own: "acme.zendesk.com".
[[nodiscard]] std::string registrable_domain(std::string_view domain);

/// One result of an `Authentication-Results` header, in lower case: "dkim=pass header.d=example.com" gives
/// {"dkim", "pass", "example.com"}.
struct Verdict {
    std::string method;
    std::string result;
    std::string domain; ///< The one it is for, from `header.d`, `header.i` or `header.from`; empty when none is named.

    bool operator==(const Verdict&) const = default;
};

/// An `Authentication-Results` header's results, read as RFC 8601 writes them: comments, folding, tabs and case
/// anywhere, with or without the authserv-id in front.
[[nodiscard]] std::vector<Verdict> verdicts_in(std::string_view header);

/// The sender's registrable domain, when the user's receiving side proved it: a plain sender, a DKIM signature of its
/// organisation or a DMARC pass for it, and no failure for it. None for anything less.
[[nodiscard]] std::optional<std::string> proven_sender(const MailMessage& mail);

/// The registrable domain of the mail's sender, which records found in it keep as where they came from.
[[nodiscard]] std::string origin_of(const MailMessage& mail);

/// From the service itself, proved, to this user, about this product: for a service in the catalogue, one of the
/// addresses that speak for its billing; for any other, `found_from`, the domain that its first mail proved. A mail
/// that carries other people's words speaks for nothing.
[[nodiscard]] bool speaks_for(const MailMessage& mail, const Trial& record, std::optional<std::string_view> found_from);

/// Whether the mail is the service's own, proved, to this user: in the catalogue, from one of the addresses that speak
/// for its billing, about the product it names; outside it, from a domain that is nobody else's. Only such a mail
/// leaves a mark that a service was left, or changes what a new record of it touches.
[[nodiscard]] bool speaks_for_service(const MailMessage& mail, std::string_view service);

} // namespace keldora::extract
