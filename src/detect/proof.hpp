#pragma once

/// What the reader's own receiving server proved of a mail's sender. A `From` line is written by whoever sends the
/// mail; only the verdicts of the server that took it in for the reader say who did.

#include "core/mail_message.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::proof {

/// The part of a domain that one organisation registers: "mailer.netflix.com" gives "netflix.com", and
/// "news.amazon.co.uk" gives "amazon.co.uk". Under a domain where a service hosts its customers, each customer
/// is an organisation of its own: "acme.zendesk.com".
[[nodiscard]] std::string registrable_domain(std::string_view domain);

/// One result of an `Authentication-Results` header, in lower case: "dkim=pass header.d=example.com" gives
/// {"dkim", "pass", "example.com"}.
struct Verdict {
    std::string method;
    std::string result;
    /// The one it is for: DKIM's from `header.d` (from `header.i` where it gives none), DMARC's from `header.from`.
    /// Empty for other methods, and where none is named, a property comes twice or the two of DKIM disagree: then the
    /// result is for nobody that we could name.
    std::string domain;

    bool operator==(const Verdict&) const = default;
};

/// An `Authentication-Results` header's results, read as RFC 8601 writes them: comments, folding, tabs and case
/// anywhere, quoted values kept whole, addresses in angle brackets, with or without the authserv-id in front.
[[nodiscard]] std::vector<Verdict> verdicts_in(std::string_view header);

/// The sender's registrable domain, when the user's receiving side proved it: a plain sender, a DKIM signature of its
/// organisation or a DMARC pass for it, and no failure for it. None for anything less.
[[nodiscard]] std::optional<std::string> proven_sender(const MailMessage& mail);

/// Whether the reader's server found the mail forged: a DMARC failure for its `From` domain, or a failed DKIM
/// signature of that domain with no signature of it that passed. Such a mail starts, changes and asks nothing.
[[nodiscard]] bool is_forged(const MailMessage& mail);

} // namespace keldora::proof
