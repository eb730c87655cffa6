/*
 * Takes the reading of a source through the engine, from claiming its id to giving it up. `scans_`
 * has an entry for each source being scanned, whose `renewed` flag says that the source was
 * connected anew since its read began; from then on, that read's pages and outcome are dropped.
 * State changes under `mutex_`, but setup_.changed() is called only after it has been released.
 */
#include "engine/engine.hpp"

#include "engine/page_merge.hpp"
#include "engine/recheck.hpp"
#include "engine/source_read.hpp"
#include "store/sources.hpp"

namespace keldora::engine {

store::StoreResult<std::optional<Source>> Engine::source_being_read(SourceId id)
{
    // After a renewal the row still exists, but the running read began from the old one, so it
    // gets the same empty answer as for a deleted source.
    if (const auto scan = scans_.find(id); scan != scans_.end() && scan->second.renewed)
        return std::nullopt;
    return scan::find_source(store_, id);
}

bool Engine::begin_scan(SourceId id)
{
    const bool begun = locked([&] { return scans_.try_emplace(id).second; });
    if (begun)
        tell_of_scan();
    return begun;
}

// Needs begin_scan first, as `at` throws for an id without an entry.
Result<std::optional<SourceRead>> Engine::begin_read(SourceId id)
{
    const std::scoped_lock lock{mutex_};
    // This read starts from the row as it is now, so a renewal before this moment is no reason to stop it.
    scans_.at(id).renewed = false;
    auto source = TRY(scan::find_source(store_, id));
    if (!source)
        return std::nullopt;
    return TRY(scan::prepare_read(store_, std::move(*source)));
}

Result<bool> Engine::commit_page(SourceId id, std::span<const FoundMail> page, const std::optional<std::string>& cursor)
{
    merge::Effects effects;
    const auto outcome = locked([&]() -> Result<bool> {
        auto source = TRY(source_being_read(id));
        if (!source)
            return false;
        source->cursor = cursor;
        // Together or not at all: merged twice, a cancellation would close what a later mail has reopened.
        effects = TRY(store_.transaction([&]() -> store::StoreResult<merge::Effects> {
            TRY(store::update_source(store_, *source));
            return merge::page(store_, page, source->display_name, clock().now());
        }));
        // Reached only once the transaction has succeeded, so a page that was rolled back adds
        // nothing to found_.
        found_.merge(effects.found);
        return true;
    });
    tell_of_page(effects.changed);
    return outcome;
}

Result<> Engine::end_read(SourceId id, const connectors::SourceResult<>& outcome)
{
    const std::scoped_lock lock{mutex_};
    if (auto source = TRY(source_being_read(id)))
        TRY(scan::record_outcome(store_, std::move(*source), outcome, clock().utc_now()));
    return {};
}

bool Engine::end_scan(SourceId id)
{
    // Entry and flag leave in one step: a renewal before it is reported to the caller, one after
    // it finds no scan to mark.
    const auto scan = locked([&] { return scans_.extract(id); });
    tell_of_scan();
    return scan && scan.mapped().renewed;
}

void Engine::tell_of_page(bool changed)
{
    const auto began = clock().utc_now();
    if (locked([&] { return pace_.due(began, changed); })) {
        setup_.changed();
        locked([&] { pace_.told(began, clock().utc_now()); });
    }
}

// Unlike the news of a page, the start and end of a scan are told without asking pace_ whether it
// is due.
void Engine::tell_of_scan()
{
    const auto began = clock().utc_now();
    setup_.changed();
    locked([&] { pace_.told(began, clock().utc_now()); });
}

Result<std::vector<Trial>> Engine::begin_recheck()
{
    return with_store([&] { return recheck::candidates(store_); });
}

Result<> Engine::doubt(const Trial& listed)
{
    return change_if([&] { return recheck::step_back(store_, listed, clock().now()); });
}

Result<> Engine::end_recheck()
{
    return with_store([&] { return recheck::conclude(store_); });
}

} // namespace keldora::engine
