#include "store/values.hpp"

#include "store/documents.hpp"

namespace keldora::store {
namespace {

constexpr std::string_view settings_key = "settings";

} // namespace

StoreResult<std::optional<std::string>> get_value(Store& store, std::string_view key)
{
    auto found = TRY(store.column<std::string>("SELECT value FROM settings WHERE key = ?1", key));
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

StoreResult<> put_value(Store& store, std::string_view key, std::string_view text)
{
    return store.run("INSERT INTO settings VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2", key, text);
}

StoreResult<Settings> load_settings(Store& store)
{
    auto settings = TRY(load_document<Settings>(store, settings_key));
    // Until they have been put right, as where the file can't be written.
    std::ignore = settings.keep_in_range();
    return settings;
}

StoreResult<> save_settings(Store& store, Settings settings)
{
    std::ignore = settings.keep_in_range();
    return save_document(store, settings_key, settings);
}

StoreResult<std::optional<std::string>> put_settings_in_range(Store& store)
{
    auto settings = TRY(load_document<Settings>(store, settings_key));
    auto said = settings.keep_in_range();
    // They are read as their defaults all the same, and a file that can't be written says so itself.
    if (said)
        std::ignore = save_document(store, settings_key, settings);
    return said;
}

StoreResult<> set_settings_aside(Store& store)
{
    const auto text = TRY(get_value(store, settings_key));
    const auto document = json::parse_stored(text.value_or("{}"));
    return store.transaction([&]() -> StoreResult<> {
        TRY(store.run("UPDATE OR REPLACE settings SET key = 'damaged_settings' WHERE key = ?1", settings_key));
        // One value that can't be read costs the user that one alone.
        if (document)
            TRY(save_settings(store, Settings::salvage(*document)));
        return {};
    });
}

} // namespace keldora::store
