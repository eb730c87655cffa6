#include "store/read_cache.hpp"

namespace keldora::store {

const ListedTrials& ReadCache::list_whole(const sql::ChangeMark& mark, std::vector<Trial> trials)
{
    std::vector<SharedTrial> shared;
    shared.reserve(trials.size());
    for (Trial& trial : trials)
        shared.push_back(std::make_shared<const Trial>(std::move(trial)));
    listed_ = ListedTrials{mark, std::move(shared), ++generations_, {}};
    return *listed_;
}

void ReadCache::follow_row(TrialId id, std::optional<Trial> row)
{
    auto& trials = listed_->trials;
    const auto at = std::ranges::lower_bound(trials, id, {}, [](const SharedTrial& trial) { return trial->id; });
    const bool held = at != trials.end() && (*at)->id == id;
    if (!row && held)
        trials.erase(at);
    else if (row && held)
        *at = std::make_shared<const Trial>(std::move(*row));
    else if (row)
        trials.insert(at, std::make_shared<const Trial>(std::move(*row)));
    listed_->written.push_back(id);
}

} // namespace keldora::store
