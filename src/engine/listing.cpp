/*
 * Reads the records, then the settings, and drops the subscriptions, dismissed ones included, when
 * the settings have them switched off.
 */
#include "engine/listing.hpp"

#include "store/trials.hpp"
#include "store/values.hpp"

namespace keldora::engine {

store::StoreResult<Listing> listing(store::Store& store)
{
    Listing listed;
    listed.trials = TRY(store::list_trials(store));
    listed.settings = TRY(store::load_settings(store));
    if (!listed.settings.subscriptions)
        std::erase_if(listed.trials, [](const Trial& trial) { return trial.kind == TrialKind::subscription; });
    return listed;
}

} // namespace keldora::engine
