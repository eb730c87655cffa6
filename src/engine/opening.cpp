#include "engine/opening.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "connectors/apple_mail/index.hpp"
#include "core/demo.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <algorithm>

namespace keldora::engine {

namespace {

/// With settings that cannot be read no reminder could be planned, and no page could open to mend them.
StoreResult<> set_damaged_settings_aside(Store& store)
{
    const auto settings = store::load_settings(store);
    if (settings || settings.error().kind != StoreError::Kind::unreadable)
        return {};
    log_line("settings", "Some of them can't be read, and take their defaults.");
    return store::set_settings_aside(store);
}

} // namespace

Result<Store> open_store(const std::filesystem::path& data_folder)
{
    if (const auto made = files::make_private_folder(data_folder); !made)
        return fail("Keldora can't use its folder: {}", made.error().message());
    apple_mail::remove_index_copies(data_folder);
    auto store = TRY(store::open(data_folder / "keldora.db"));
    TRY(set_damaged_settings_aside(store));
    return store;
}

Result<Store> open_demo_store()
{
    auto store = TRY(store::open(store::in_memory));
    for (const auto& records : {demo::trials(), demo::subscriptions()})
        for (const Trial& record : records)
            TRY(store::save_trial(store, record));
    for (Source& source : demo::sources()) {
        source.id = TRY(store::upsert_source(store, source.kind, source.display_name, source.account, source.config));
        const auto listed = TRY(store::list_sources(store));
        if (std::ranges::find(listed, source.id, &Source::id) == listed.end())
            return fail("The demo didn't load");
        TRY(store::update_source(store, source));
    }
    TRY(store::save_settings(store, demo::settings()));
    return store;
}

} // namespace keldora::engine
