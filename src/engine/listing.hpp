#pragma once

#include "core/settings.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

#include <vector>

namespace keldora::engine {

/// The records that the user tracks, and the settings that say which those are.
struct Listing {
    std::vector<Trial> trials; ///< By id, the dismissed included; subscriptions only when they are switched on.
    Settings settings;
};

[[nodiscard]] store::StoreResult<Listing> listing(store::Store& store);

} // namespace keldora::engine
