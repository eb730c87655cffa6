#pragma once

/// A record of the list as the pages hold it: only what they show, search, sort or send back. The pages keep an
/// entry for every record at once, so what a record keeps for the program alone (where its mail came from, how
/// sure detection was, its bookkeeping and the reminders already given) stays out of it.

#include "base/json.hpp"
#include "core/view.hpp"

#include <tuple>
#include <utility>

namespace keldora::engine {

/// The members of the record that the pages hold as it has them, in the order that they are written.
inline constexpr std::tuple record_members{
    std::pair{"id", &Trial::id},
    std::pair{"kind", &Trial::kind},
    std::pair{"service", &Trial::service},
    std::pair{"source", &Trial::source},
    std::pair{"subject", &Trial::subject},
    std::pair{"started_on", &Trial::started_on},
    std::pair{"ends_on", &Trial::ends_on},
    std::pair{"price_minor", &Trial::price_minor},
    std::pair{"currency", &Trial::currency},
    std::pair{"billing_period", &Trial::billing_period},
    std::pair{"status", &Trial::status},
    std::pair{"notes", &Trial::notes},
    std::pair{"warn_days", &Trial::warn_days},
    std::pair{"closed_on", &Trial::closed_on},
};

/// Hands each member of the page's entry to `member(name, value)`.
template <class Member>
void each_page_member(const TrialView& entry, Member&& member)
{
    const Trial& trial = *entry.trial;
    std::apply([&](const auto&... named) { (member(named.first, trial.*named.second), ...); }, record_members);
    // Left out when missing: the pages take a record without a category to be, and only the few records that are
    // put off have a day for it.
    if (trial.category)
        member("category", *trial.category);
    if (trial.snoozed_until)
        member("snoozed_until", *trial.snoozed_until);
    member("days_left", entry.days_left);
    member("urgency", entry.urgency);
}

/// The page's entry as a tree, for the few entries that a change sends.
[[nodiscard]] Json page_entry(const TrialView& entry);

} // namespace keldora::engine
