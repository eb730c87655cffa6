#include "store/read_cache.hpp"

namespace keldora::store {

StoreResult<const ListedTrials*> ReadCache::list(sql::Database& database, const Reads& reads)
{
    const auto mark = TRY(database.change_mark());
    if (!mark)
        return nullptr;

    const auto written = database.take_written("trials");
    // Many rows written are read faster all at once.
    if (listed_ && mark->all_seen_since(listed_->mark) && written.size() * 8 <= listed_->trials.size()) {
        if (auto followed = follow(*listed_, written, reads); !followed) {
            // The rows not read yet have been taken from the database's notes, so only a whole read finds the
            // records again.
            listed_.reset();
            return fail(std::move(followed.error()));
        }
        listed_->mark = *mark;
        return &*listed_;
    }
    // The notes taken above are lost to the listing as it was, even if the read fails.
    listed_.reset();
    auto trials = TRY(reads.whole());
    std::vector<SharedTrial> shared;
    shared.reserve(trials.size());
    for (Trial& trial : trials)
        shared.push_back(std::make_shared<const Trial>(std::move(trial)));
    return &listed_.emplace(ListedTrials{*mark, std::move(shared), ++generations_, {}});
}

StoreResult<> ReadCache::follow(ListedTrials& listed, const std::set<TrialId>& written, const Reads& reads)
{
    // Whoever follows the rows written learns of a new generation that it has to make all again, which costs no
    // more than following this many rows one by one.
    if (listed.written.size() + written.size() > std::max<std::size_t>(listed.trials.size(), 1024)) {
        listed.generation = ++generations_;
        listed.written.clear();
    }
    auto& trials = listed.trials;
    for (const TrialId id : written) {
        auto row = TRY(reads.row(id));
        const auto at = std::ranges::lower_bound(trials, id, {}, [](const SharedTrial& trial) { return trial->id; });
        const bool held = at != trials.end() && (*at)->id == id;
        if (!row && held)
            trials.erase(at);
        else if (row && held)
            *at = std::make_shared<const Trial>(std::move(*row));
        else if (row)
            trials.insert(at, std::make_shared<const Trial>(std::move(*row)));
        listed.written.push_back(id);
    }
    return {};
}

} // namespace keldora::store
