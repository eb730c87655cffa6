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
    /// Every address of its one `To` and its one `Cc`, in lower case; the name of a group is no address. Empty when
    /// the mail has no `To`, or more than one `To` or `Cc`: then nothing proves that it was meant for the reader.
    std::vector<std::string> recipients;
    /// The reader's address that the mail was sent to, in lower case and as written, "r.e.a.d.e.r+nf@gmail.com": one
    /// of `recipients` that is one of the inbox's own addresses or a form of one that its provider delivers there,
    /// else the envelope's recipient as the receiving side wrote it where `recipients` name nobody. None when the
    /// mail was not sent to the reader.
    std::optional<std::string> reached;
    /// Whether `reached` is one of the inbox's own addresses exactly, not another form of one.
    bool to_identity = false;
    /// Whether it was sent to the reader: `reached` is known. Somebody else's genuine mail, passed on, speaks for
    /// nothing of this user's.
    bool to_owner = false;
    /// Whether its `From` is one of the inbox's own addresses, as the reader's own forward of a mail is.
    bool from_owner = false;

    bool operator==(const MailMessage&) const = default;
};

} // namespace keldora
