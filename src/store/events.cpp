/*
 * Keeps the history of records in the `events` table, with one row reader behind both listings and
 * one insert behind both adding and replacing.
 */
#include "store/events.hpp"

namespace keldora::store {
namespace {

StoreResult<> read_event(const sql::Statement& row, Event& event)
{
    // Filled by position, so this order has to match the column list of both SELECTs.
    return row.read(event.id, event.trial_id, event.kind, event.at, event.payload);
}

std::string ids_of(std::span<const TrialId> trials)
{
    // One JSON text stands for any number of ids, so the SQL needs a single argument: ids 3 and 7
    // give `[3,7]`, and none give `[]`, which matches no row.
    return json::write(Json(std::vector<TrialId>(trials.begin(), trials.end())));
}

} // namespace

StoreResult<> insert_event(Store& store, TrialId trial, EventKind kind, UtcMoment at, const Json& payload)
{
    return store.run("INSERT INTO events (trial_id, kind, at, payload) VALUES (?1, ?2, ?3, ?4)", trial, kind, at,
                     json::write(payload));
}

StoreResult<std::vector<Event>> list_events(Store& store)
{
    return store.rows(read_event, "SELECT id, trial_id, kind, at, payload FROM events ORDER BY id");
}

StoreResult<std::vector<Event>> list_events_of(Store& store, std::span<const TrialId> trials)
{
    return store.rows(read_event,
                      "SELECT id, trial_id, kind, at, payload FROM events "
                      "WHERE trial_id IN (SELECT value FROM json_each(?1)) ORDER BY id",
                      ids_of(trials));
}

StoreResult<> replace_events_of(Store& store, std::span<const TrialId> trials, std::span<const Event> events)
{
    // A failed insert brings the deleted history back.
    return store.transaction([&]() -> StoreResult<> {
        TRY(store.run("DELETE FROM events WHERE trial_id IN (SELECT value FROM json_each(?1))", ids_of(trials)));
        // Events without a record are skipped, and the ids in `events` are not written.
        for (const Event& event : events)
            if (event.trial_id)
                TRY(insert_event(store, *event.trial_id, event.kind, event.at, event.payload));
        return {};
    });
}

} // namespace keldora::store
