#pragma once

#include "connectors/source_error.hpp"
#include "core/mail_message.hpp"
#include "core/reach.hpp"
#include "core/source.hpp"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace keldora::connectors {

/// A source's position, as the JSON text of its own record. None means "from the beginning".
using Cursor = std::optional<std::string>;

/// One page of mail.
struct Batch {
    Cursor cursor;                     ///< Replaces the stored one, also when it is none.
    std::vector<MailMessage> messages; ///< Oldest first; equal times in the order they were read.
    bool more = false;                 ///< Fetch again at once. May be true of a page without messages.
};

/// A mailbox, read page by page. All that carries over from one fetch to the next is in the cursor.
class MailSource {
public:
    virtual ~MailSource() = default;

    /// Reads the page after `cursor`, and blocks meanwhile. A cursor that cannot be read starts the
    /// source over. After a failure the cursor that was given is still good.
    [[nodiscard]] SourceResult<Batch> fetch(const Cursor& cursor, Reach reach, const std::stop_token& stop = {});

    [[nodiscard]] SourceId source_id() const { return source_id_; }

protected:
    explicit MailSource(SourceId source_id) : source_id_{source_id} {}

private:
    /// The work of `fetch`, with the messages in any order.
    [[nodiscard]] virtual SourceResult<Batch> read_batch(const Cursor& cursor, Reach reach,
                                                         const std::stop_token& stop) = 0;

    SourceId source_id_;
};

/// How far back a source reads.
[[nodiscard]] constexpr Days look_back(Reach reach)
{
    switch (reach) {
    case Reach::trials: return Days{90};
    case Reach::subscriptions: break;
    }
    return Days{400};
}

} // namespace keldora::connectors
