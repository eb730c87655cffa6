#include "store/read_cache.hpp"

namespace keldora::store {

void ReadCache::follow_row(TrialId id, std::optional<Trial> row)
{
    auto& trials = listed_->trials;
    const auto at = std::ranges::lower_bound(trials, id, {}, &Trial::id);
    const bool held = at != trials.end() && at->id == id;
    if (!row && held)
        trials.erase(at);
    else if (row && held)
        *at = std::move(*row);
    else if (row)
        trials.insert(at, std::move(*row));
    listed_->written.push_back(id);
}

} // namespace keldora::store
