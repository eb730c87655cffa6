#pragma once

/// What one mail does to the records of its service. Nothing here writes.

#include "base/clock.hpp"
#include "engine/found_mail.hpp"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace keldora::merge {

/// The mail confirms that a running record has been cancelled.
struct Close {
    TrialId id = 0;
    Day on;
};

struct Create {
    Trial record;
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
    /// The registrable domain of the sender of the mail that it was found in.
    std::optional<std::string> sender;
    /// Since when the record stands as it is: the mail that it was found in, or the user's last word on it.
    std::optional<UtcMoment> known_since;
};

using Origins = std::map<TrialId, Origin>;

/// `same_service` are the stored records of the finding's service, by id; `source` names the mailbox.
[[nodiscard]] Decision decide(const FoundMail& found, std::span<const Trial> same_service, std::string_view source,
                              const Origins& origins, Now now);

} // namespace keldora::merge
