#include "connectors/mail_source.hpp"

#include <algorithm>
#include <exception>

namespace keldora::connectors {

SourceResult<Batch> MailSource::fetch(const Cursor& cursor, Reach reach, const std::stop_token& stop)
{
    try {
        auto batch = TRY(read_batch(cursor, reach, stop));
        std::ranges::stable_sort(batch.messages, {}, &MailMessage::received);
        return batch;
    } catch (const std::exception& bug) {
        // The user has to see that this mailbox is not being read.
        return fail(connectors::stopped_error(bug.what()));
    }
}

} // namespace keldora::connectors
