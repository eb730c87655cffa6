/*
 * Gets a store ready for use, either from the data folder or in memory with the demo's records.
 * For the real one the order matters: the remains of an interrupted save are settled first, then
 * the database is checked and if need be salvaged, and only then is it opened for the caller and
 * its settings tested.
 */
#include "engine/opening.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "connectors/apple_mail/index.hpp"
#include "core/demo.hpp"
#include "store/salvage.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>

namespace keldora::engine {

namespace {

/// With settings that cannot be read no reminder could be planned, and no page could open to mend them.
store::StoreResult<> set_damaged_settings_aside(store::Store& store)
{
    const auto settings = store::load_settings(store);
    // Only unreadable settings are set aside. Any other error in loading them is passed over here
    // and doesn't keep the store from opening.
    if (settings || settings.error().kind != store::StoreError::Kind::unreadable)
        return {};
    base::log_line("settings", "Some of them can't be read, and take their defaults.");
    return store::set_settings_aside(store);
}

/// What saving the database again left when Keldora stopped halfway. A copy that was finished stands in for a
/// database that had gone meanwhile; any other is nobody's.
void finish_saving_again(const std::filesystem::path& file)
{
    const auto copy = file.string() + ".new";
    std::error_code ignored;
    // A journal beside the copy means that its writing was broken off, so it can't stand in. With
    // the database still there, the copy is dropped even if finished.
    if (!files::is_file(file) && files::is_file(copy) && !files::is_file(copy + "-journal"))
        std::filesystem::rename(copy, file, ignored);
    // After a rename the copy's own name is already gone, which does no harm here.
    for (const char* const suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(copy + suffix, ignored);
}

store::StoreResult<bool> opens_whole(const std::filesystem::path& file)
{
    auto store = store::open(file);
    // Damage can show on opening or only in the check below, and both give false. Any other error
    // is passed on, so a file that merely can't be opened isn't salvaged.
    if (!store)
        return store.error().kind == store::StoreError::Kind::damaged ? store::StoreResult<bool>{false}
                                                                      : fail(store.error());
    return !TRY(store::is_damaged(*store));
}

std::string salvage_text(const store::Salvage& saved)
{
    return fmt::format("Keldora's database was damaged. {} {} could be saved into a new one; the damaged file is kept "
                       "at {}.",
                       saved.records, saved.records == 1 ? "record" : "records", saved.damaged.string());
}

} // namespace

std::filesystem::path database_file(const std::filesystem::path& data_folder)
{
    return data_folder / "keldora.db";
}

Result<store::Store> open_store(const std::filesystem::path& data_folder, const std::function<void(std::string)>& tell,
                                const std::stop_token& stop)
{
    if (const auto made = files::make_private_folder(data_folder); !made)
        return fail("Keldora can't use its folder: {}", made.error().message());
    apple_mail::remove_index_copies(data_folder);
    const auto file = database_file(data_folder);
    // Has to run before the first open, since it goes by whether the database file is missing.
    finish_saving_again(file);
    // Whatever can still be read of a damaged database is worth more than a program that won't start.
    if (!TRY(opens_whole(file))) {
        // If the salvage fails, opening ends with its error.
        const auto saved = TRY(store::salvage(file, stop));
        base::log_line("store", salvage_text(saved));
        // Calling an empty function would throw, so a caller may leave it out.
        if (tell)
            tell(salvage_text(saved));
    }
    // Opened afresh, since the check kept no store and a salvage has put a new database in place.
    auto store = TRY(store::open(file));
    TRY(set_damaged_settings_aside(store));
    return store;
}

Result<store::Store> open_demo_store()
{
    auto store = TRY(store::open(store::in_memory));
    for (const auto& records : {demo::trials(), demo::subscriptions()})
        for (const Trial& record : records)
            TRY(store::save_trial(store, record));
    for (Source& source : demo::sources()) {
        // The demo's sources come without the store's ids, and update_source below needs the id to
        // find its row.
        source.id = TRY(store::upsert_source(store, source.kind, source.display_name, source.account, source.config));
        const auto listed = TRY(store::list_sources(store));
        // An id that isn't listed ends the loading, before the update relies on it.
        if (std::ranges::find(listed, source.id, &Source::id) == listed.end())
            return fail("The demo didn't load");
        TRY(store::update_source(store, source));
    }
    TRY(store::save_settings(store, demo::settings()));
    return store;
}

} // namespace keldora::engine
