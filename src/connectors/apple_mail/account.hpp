#pragma once

/// Whose mail a mailbox of Apple Mail holds, as far as its URL tells.

#include "connectors/message/inbox.hpp"

#include <string_view>

namespace keldora::apple_mail {

/// "imap://ada%40example.org@imap.example.org/INBOX" is ada@example.org's, at imap.example.org. A URL that names its
/// account by an id alone, as Mail's newer ones do, tells nobody's.
[[nodiscard]] message::Inbox inbox_of(std::string_view mailbox_url);

} // namespace keldora::apple_mail
