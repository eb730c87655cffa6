#include "store/values.hpp"

#include "base/json.hpp"

namespace keldora::store {
namespace {

constexpr auto settings_key = "settings";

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
    const auto text = TRY(get_value(store, settings_key));
    if (!text)
        return Settings{};
    return json::parse_as<Settings>(*text).map_error(
        [](std::string why) { return StoreError{StoreError::Kind::unreadable, std::move(why)}; });
}

StoreResult<> save_settings(Store& store, const Settings& settings)
{
    return put_value(store, settings_key, json::write(settings));
}

} // namespace keldora::store
