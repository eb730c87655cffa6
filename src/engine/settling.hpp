#pragma once

/// The check sheet's answers, given in one piece and taken back in one piece, so that an answer given by mistake,
/// such as a genuine change left unticked, is not lost for good.

#include "base/clock.hpp"
#include "core/event.hpp"
#include "core/trial.hpp"
#include "engine/payments.hpp"
#include "store/store.hpp"

#include <optional>
#include <span>
#include <vector>

namespace keldora::engine {

/// The user's word on one record to check.
struct Answer {
    TrialId id = 0;
    bool mine = false;
    std::optional<Day> ends_on; ///< The end that the user gave it; none keeps its own.

    [[nodiscard]] static Result<Answer> deserialize(const Json& json);
};

/// What a settling touched: the records as they were before it and as it left them, by id.
struct Settled {
    std::vector<Trial> before;
    std::vector<std::optional<Trial>> after; ///< In the order of `before`; none for a question that it removed.
    std::vector<Event> history;              ///< Theirs, before it.
    std::vector<Paid> paid;                  ///< Before it, since a dismissed record takes its payments along.
};

/// Confirms each record still to be checked that is the user's, with the end given for it, and dismisses the others.
/// A question's yes changes the record that it asks about. Records that no longer wait are left alone.
[[nodiscard]] store::StoreResult<Settled> settle(store::Store& store, std::span<const Answer> answers, Now now);

/// Puts the records back as they were before the settling, with their history and their payments. Refused, with
/// nothing written, when any of them has changed since.
[[nodiscard]] Result<> take_back(store::Store& store, const Settled& settled, Day today);

} // namespace keldora::engine
