#pragma once

#include "connectors/imap/session.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/message/inbox.hpp"

namespace keldora::imap {

/// Works out from the cursor which messages are next, and downloads one batch of them, read for `owner`. The
/// cursor describes at most `most_held` of the inbox's messages, besides those still to read.
[[nodiscard]] connectors::SourceResult<connectors::Batch> read_inbox(Session& session, const connectors::Cursor& cursor,
                                                                     Reach reach, UtcMoment now,
                                                                     const message::Inbox& owner, std::size_t most_held,
                                                                     const std::stop_token& stop);

} // namespace keldora::imap
