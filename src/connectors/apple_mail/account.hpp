#pragma once

/// Whose mail a mailbox of Apple Mail holds, and which server took it in, as far as its URL tells.

#include "connectors/message/inbox.hpp"

#include <string>
#include <string_view>

namespace keldora::apple_mail {

/// "imap://ada%40example.org@imap.example.org/INBOX" is ada@example.org's, at imap.example.org: the server is that
/// host's provider or, for a host that we don't know, the provider of the address. A URL that names its account by
/// an id alone, as Mail's newer ones do, tells nobody's, and its server is left to be learned.
[[nodiscard]] message::Inbox inbox_of(std::string_view mailbox_url);

/// The account that a mailbox belongs to: its URL up to the mailbox's path,
/// "imap://ada%40example.org@imap.example.org".
[[nodiscard]] std::string account_of(std::string_view mailbox_url);

} // namespace keldora::apple_mail
