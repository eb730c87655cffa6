/*
 * Lists and notes the reminders given, as rows of the `given_reminders` table.
 */
#include "store/given.hpp"

namespace keldora::store {
namespace {

StoreResult<> read_given(const sql::Statement& row, Given& given)
{
    return row.read(given.trial, given.kind, given.ends_on, given.at);
}

} // namespace

StoreResult<std::vector<Given>> list_given(Store& store)
{
    return store.rows(read_given, "SELECT trial_id, kind, ends_on, at FROM given_reminders ORDER BY trial_id");
}

StoreResult<> add_given(Store& store, std::span<const Given> given)
{
    // When one insert fails, none of the span is noted. A reminder that is noted already is no
    // failure, so the same list can be passed again.
    return store.transaction([&]() -> StoreResult<> {
        for (const Given& one : given)
            TRY(store.run("INSERT INTO given_reminders (trial_id, kind, ends_on, at) VALUES (?1, ?2, ?3, ?4)"
                          " ON CONFLICT DO NOTHING",
                          one.trial, one.kind, one.ends_on, one.at));
        return {};
    });
}

} // namespace keldora::store
