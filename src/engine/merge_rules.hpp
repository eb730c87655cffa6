#pragma once

/// What one mail does to the records of its service. Nothing here writes.

#include "base/clock.hpp"
#include "engine/found_mail.hpp"
#include "engine/question.hpp"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace keldora::engine::merge {

/// The mail confirms that a running record has been cancelled.
struct Close {
    TrialId id = 0;
    Day on;
};

struct Create {
    Trial record;
    /// The mail may also change the stored records of its service: step back an earlier twin, or convert the
    /// cancelled trial that a charge follows.
    bool vouched = false;
    /// Set on a record to check that asks about a change to another.
    std::optional<engine::Question> asks;
};

struct Update {
    Trial before;
    Trial after;
    std::optional<Day> repriced_from; ///< The mail told of a new price from that day on, and no charge.
};

using Change = std::variant<Close, Create, Update>;

/// None when the mail changes nothing.
using Decision = std::optional<Change>;

/// What a record's history tells of where it came from.
struct Origin {
    /// Its found event says where it came from. Records found before that was kept fall back to their mail's id.
    bool kept = false;
    /// The domain that the mail it was found in proved, which alone speaks for a record outside the catalogue. For
    /// records found before proofs were kept, the domain of that mail's sender.
    std::optional<std::string> found_from;
    /// The reader's address that the mail it was found in reached, which later mail must reach too. None for
    /// records found before that was kept, or in mail that reached none of the reader's addresses.
    std::optional<std::string> found_at;
    /// Since when the record stands as it is: the mail that it was found in, or the user's last word on it.
    std::optional<UtcMoment> known_since;
    /// Set on a record to check that asks about a change to another.
    std::optional<engine::Question> asks;
};

using Origins = std::map<TrialId, Origin>;

/// Whether the mail may change the record: it proves that the record's service sent it, to this user.
[[nodiscard]] bool may_change(const MailMessage& mail, const Trial& record, const Origins& origins);

/// Whether the record is a question about another, which no mail changes.
[[nodiscard]] bool is_question(const Trial& record, const Origins& origins);

/// `same_service` are the stored records of the finding's service, by id; `source` names the mailbox.
[[nodiscard]] Decision decide(const FoundMail& found, std::span<const Trial> same_service, std::string_view source,
                              const Origins& origins, Now now);

} // namespace keldora::engine::merge
