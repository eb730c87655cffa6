#pragma once

/// Whose mail it is: the brand that a mail names is not always the one that sent it.

#include "base/pattern.hpp"
#include "detect/catalogue.hpp"
#include "detect/mail_text.hpp"

#include <string_view>

namespace keldora::brand {

/// A number to call, said as such: "call us at +1 (888) 555-0143", "Helpline: 1-800-555-0199".
extern const pattern::Pattern NUMBER_TO_CALL;

/// The catalogue's service that the sender's display name or the subject names, as written or in capitals:
/// "NORTON Support".
[[nodiscard]] const catalogue::Service* named(const MailMessage& mail);

/// Whether the service's own mail this is: from one of its billing senders, proved by the receiving server.
[[nodiscard]] bool is_from(const MailMessage& mail, const catalogue::Service& service);

/// "Sarah Miller": two or three words that each begin with a capital, and none that an organisation calls itself.
[[nodiscard]] bool reads_as_person(std::string_view name);

/// The marks of an invoice or a callback scam: a number to call, a charge to dispute ("if you did not authorise
/// this"), or a person's name as the sender. No service's own receipt needs them.
[[nodiscard]] bool has_scam_marks(const detect::Reading& reading);

/// Whether a display name is the sending organisation's own: in the catalogue, or sharing a word with the sender's
/// domain, or at least neither a person's name ("Sarah Miller") nor only the words of a role ("E-Receipt Bill").
[[nodiscard]] bool stands_for_sender(std::string_view name, std::string_view domain);

/// A mail that bills for something the reader never ordered and gives a number to call to stop it: the call is the
/// fraud.
[[nodiscard]] bool is_callback_scam(const detect::Reading& reading);

} // namespace keldora::brand
