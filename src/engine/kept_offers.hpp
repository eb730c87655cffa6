#pragma once

/// The last offers read from the feed, and what the user has done with them.

#include "base/clock.hpp"
#include "engine/offer.hpp"
#include "store/store.hpp"

#include <vector>

namespace keldora::engine::offers {

/// Those that the user may start today, in the feed's order: recent, not hidden, and of a service
/// that is not tracked yet. None while offers are switched off.
[[nodiscard]] store::StoreResult<std::vector<Offer>> visible(store::Store& store, Day today);

/// Among the visible ones.
[[nodiscard]] Result<Offer> find(store::Store& store, OfferId id, Day today);

/// Adds a visible offer as a trial that starts today.
[[nodiscard]] Result<TrialId> start(store::Store& store, OfferId id, Now now);

[[nodiscard]] store::StoreResult<> hide(store::Store& store, OfferId id);

/// False when the feed is what it was.
[[nodiscard]] store::StoreResult<bool> replace(store::Store& store, const std::vector<Offer>& feed);

/// The visible offers that have come since the last call, unless this is no time to tell of them.
[[nodiscard]] store::StoreResult<std::vector<Offer>> take_new(store::Store& store, LocalMoment now);

} // namespace keldora::engine::offers
