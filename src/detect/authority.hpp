#pragma once

/// Whether a mail may speak for a record: close it, move it, change its price or pay it. A `From` line is written by
/// whoever sends the mail, so only the user's own receiving server can prove who did.

#include "core/mail_message.hpp"
#include "core/trial.hpp"
#include "detect/proof.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::extract {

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
