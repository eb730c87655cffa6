#pragma once

#include "base/calendar.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keldora {

/// One e-mail, as every mail source hands it on. All texts are valid UTF-8.
struct MailMessage {
    std::string id; ///< Its Message-ID without the brackets, or one that its source made up.
    std::string from_name;
    std::string from_address; ///< In lower case.
    std::string subject;
    std::string text;               ///< The body as plain text, at most 32,768 bytes.
    std::vector<std::string> links; ///< The https links of the HTML body, at most 60.
    std::optional<std::string> to;  ///< The first recipient, in lower case.
    UtcMoment received;
    /// What the user's own receiving side found of its signatures: the `Authentication-Results` headers that it
    /// added, one each, unfolded. Those that came with the mail from outside are left out, since anyone can write them.
    std::vector<std::string> authentication;
    /// Whether the sender is plain, as a receiving server reads it: exactly one `From` with exactly one
    /// well-formed address. Only such a sender can be proved.
    bool plain_sender = false;
    /// Whether it was sent to one of the inbox's own addresses: in `To` or `Cc`, or in `Delivered-To` where it names
    /// nobody else. Somebody else's genuine mail, passed on, speaks for nothing of this user's.
    bool to_owner = false;
    /// Whether its `From` is one of the inbox's own addresses, as the reader's own forward of a mail is.
    bool from_owner = false;

    bool operator==(const MailMessage&) const = default;
};

} // namespace keldora
