#pragma once

#include "connectors/imap/session.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/message/inbox.hpp"

namespace keldora::imap {

/// Works out from the cursor which messages are next, and downloads one batch of them, read for `owner`.
[[nodiscard]] SourceResult<Batch> read_inbox(Session& session, const Cursor& cursor, Reach reach, UtcMoment now,
                                             const message::Inbox& owner, const std::stop_token& stop);

} // namespace keldora::imap
