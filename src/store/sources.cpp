/*
 * Keeps the `sources` table, listing, renewing, updating and deleting its rows with one SQL
 * statement on it per function, and storing each config as JSON text.
 */
#include "store/sources.hpp"

namespace keldora::store {
namespace {

StoreResult<> read_source(const sql::Statement& row, Source& source)
{
    // Columns are matched by position alone, so this order must stay that of the SELECT in
    // `list_sources`.
    return row.read(source.id, source.kind, source.display_name, source.account, source.config, source.cursor,
                    source.state, source.last_scan_at, source.last_error);
}

} // namespace

StoreResult<std::vector<Source>> list_sources(Store& store)
{
    return store.rows(read_source, "SELECT id, kind, display_name, account, config, cursor, state, last_scan_at, "
                                   "last_error FROM sources ORDER BY id");
}

StoreResult<SourceId> upsert_source(Store& store, SourceKind kind, std::string_view display_name,
                                    std::string_view account, const Json& config)
{
    const SourceId id = TRY(next_id(store, "source"));
    // On a conflict ?5 goes unused and RETURNING gives the id of the row already there: if the
    // next id is 8 and row 3 has this kind and account, row 3 is renewed and 3 comes back.
    return store.value<SourceId>(
        "INSERT INTO sources (id, kind, display_name, account, config, state) VALUES (?5, ?1, ?2, ?3, ?4, 'connected') "
        "ON CONFLICT(kind, account) DO UPDATE SET display_name = ?2, config = ?4, state = 'connected', "
        "last_error = NULL RETURNING id",
        kind, display_name, account, json::write(config), id);
}

StoreResult<> update_source(Store& store, const Source& source)
{
    return store.run(
        "UPDATE sources SET cursor = ?2, state = ?3, last_scan_at = ?4, last_error = ?5, config = ?6 WHERE id = ?1",
        source.id, source.cursor, source.state, source.last_scan_at, source.last_error, json::write(source.config));
}

StoreResult<> delete_source(Store& store, SourceId id)
{
    return store.run("DELETE FROM sources WHERE id = ?1", id);
}

} // namespace keldora::store
