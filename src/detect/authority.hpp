#pragma once

/// Whether a mail may speak for a record: start it running, close it, move it, change its price or pay it. A `From`
/// line is written by whoever sends the mail, so only the user's own receiving server can prove who did, and only a
/// service's billing senders speak for it: its other addresses may carry anybody's words.

#include "core/mail_message.hpp"
#include "core/trial.hpp"
#include "detect/proof.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::proof {

/// The registrable domain of the mail's sender, which records found in it keep as where they came from.
[[nodiscard]] std::string origin_of(const MailMessage& mail);

/// The domain that a record found in this mail is known by, so that later mail from it speaks for the record: the
/// sender's, proved, in mail to the reader, and nobody else's. None for anything less.
[[nodiscard]] std::optional<std::string> proof_of_origin(const MailMessage& mail);

/// What a stored record keeps of the mail that it was found in.
struct FoundIn {
    /// The domain that it proved; none for a record added by hand, or found without proof.
    std::optional<std::string> domain;
    /// The reader's address that it was sent to, as written; none for a record found before addresses were kept.
    std::optional<std::string> address;
};

/// From the service itself, proved, to this user, about this product: for a record of a service in the catalogue,
/// by its whole name with at most the words of a plan, one of the service's billing senders; for any other, the domain
/// that its first mail proved. Sent to the reader alone, and to the address that the record knows: for one added by
/// hand, exactly one of the inbox's own; for one found in mail, the address it was found at, as the provider folds it.
[[nodiscard]] bool speaks_for(const MailMessage& mail, const Trial& record, const FoundIn& found);

/// Whether the mail is the service's own, proved, to this user: in the catalogue, from one of its billing senders,
/// about the product it names; outside it, from a domain that is nobody else's. Only such a mail starts a running
/// record, or leaves a mark that a service was left.
[[nodiscard]] bool speaks_for_service(const MailMessage& mail, std::string_view service);

/// Whether two of the reader's addresses reach one mailbox, as their provider delivers them: case aside, and at
/// Gmail dots and a "+" tag aside too.
[[nodiscard]] bool same_mailbox(std::string_view a, std::string_view b);

} // namespace keldora::proof
