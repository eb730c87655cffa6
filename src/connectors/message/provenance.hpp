#pragma once

/// What a message's headers prove of where it came from, and of whom of the inbox's owner it was sent to.

#include "connectors/message/headers.hpp"
#include "connectors/message/inbox.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

/// The fields of `MailMessage` that say so, with their meaning.
struct Provenance {
    std::vector<std::string> authentication;
    bool plain_sender = false;
    std::vector<std::string> recipients;
    std::optional<std::string> reached;
    bool to_identity = false;
    bool to_owner = false;
    bool from_owner = false;
};

/// `sender` is the address that was read from the headers' `From`.
[[nodiscard]] Provenance provenance(const Headers& headers, std::string_view sender, const Inbox& inbox);

/// The recipients' part of it, for mail whose recipients come as lists rather than headers: `reached`, `to_identity`
/// and `to_owner`, of `recipients` alone.
void address_to(Provenance& provenance, std::vector<std::string> recipients, const Inbox& inbox);

} // namespace keldora::message
