#include "connectors/secrets.hpp"

#include "base/glib.hpp"

#define SECRET_API_SUBJECT_TO_CHANGE // For the session's path, without which it cannot be closed.
#include <libsecret/secret.h>

#include <vector>

namespace keldora::connectors {
namespace {

using Item = glib::Object<SecretItem>;
using Value = Handle<SecretValue, secret_value_unref>;

constexpr auto still_locked = "it is locked";

/// One visit to the Secret Service about one entry. Each visit has a session of its own, so a
/// service that has been restarted in between does no harm.
class Entry {
public:
    Entry(const std::string& service, const std::string& key, const std::stop_token& stop)
        : label_{fmt::format("Keldora ({})", key)}, cancellable_{stop}
    {
        g_hash_table_insert(attributes_.get(), g_strdup("service"), g_strdup(service.c_str()));
        g_hash_table_insert(attributes_.get(), g_strdup("account"), g_strdup(key.c_str()));
    }

    ~Entry()
    {
        // The service would keep the session for as long as Keldora runs.
        if (const char* const session = service_ ? secret_service_get_session_dbus_path(service_.get()) : nullptr) {
            auto* const proxy = G_DBUS_PROXY(service_.get());
            g_dbus_connection_call(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), session,
                                   "org.freedesktop.Secret.Session", "Close", nullptr, nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        }
    }

    SourceResult<> open()
    {
        service_.reset(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                                cancellable_.get(), error_.out()));
        if (!service_)
            return fail(connectors::io_error("The keyring isn't available", error_.message()));
        return {};
    }

    Result<std::optional<std::string>> read()
    {
        const auto items = TRY(find_items());
        if (items.empty())
            return std::nullopt;
        auto secret = TRY(load(items.front()));
        // An item that has locked again since it was found gives nothing, which is no password.
        if (secret.empty()) {
            TRY(unlock(items.front().get()));
            secret = TRY(load(items.front()));
        }
        if (secret.empty())
            return fail(still_locked);
        return secret;
    }

    Result<> write(const std::string& text)
    {
        TRY(unlock_default_collection());
        const Value value{secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain")};
        if (!secret_service_store_sync(service_.get(), nullptr, attributes_.get(), SECRET_COLLECTION_DEFAULT,
                                       label_.c_str(), value.get(), cancellable_.get(), error_.out()))
            return refusal();
        return {};
    }

    Result<> erase()
    {
        for (const auto& item : TRY(find_items()))
            if (!secret_item_delete_sync(item.get(), cancellable_.get(), error_.out()))
                return refusal();
        return {};
    }

private:
    Result<std::string> load(const Item& item)
    {
        if (!secret_item_load_secret_sync(item.get(), cancellable_.get(), error_.out()))
            return fail(error_.message());
        const Value value{secret_item_get_secret(item.get())};
        gsize size = 0;
        const char* const bytes = value ? secret_value_get(value.get(), &size) : nullptr;
        return bytes ? std::string{bytes, size} : std::string{};
    }

    /// A prompt that is dismissed, or cannot be shown, fails without an error.
    [[nodiscard]] tl::unexpected<std::string> refusal() const { return fail(error_ ? error_.message() : still_locked); }

    /// Asks the user to unlock an item or a collection.
    Result<> unlock(gpointer object)
    {
        GList only{.data = object};
        if (secret_service_unlock_sync(service_.get(), &only, cancellable_.get(), nullptr, error_.out()) < 1)
            return refusal();
        return {};
    }

    Result<> unlock_default_collection()
    {
        const glib::Object<SecretCollection> collection{secret_collection_for_alias_sync(
            service_.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable_.get(), error_.out())};
        if (error_)
            return fail(error_.message());
        return collection && secret_collection_get_locked(collection.get()) ? unlock(collection.get()) : Result<>{};
    }

    /// All of them unlocked. The plain lookup would take a locked item for a missing one.
    Result<std::vector<Item>> find_items()
    {
        // Some services hide even the attributes of what is locked.
        TRY(unlock_default_collection());
        const Handle<GList, g_list_free> found{secret_service_search_sync(
            service_.get(), nullptr, attributes_.get(), SECRET_SEARCH_ALL, cancellable_.get(), error_.out())};
        if (error_)
            return fail(error_.message());

        std::vector<Item> items;
        for (const GList* link = found.get(); link; link = link->next)
            items.emplace_back(SECRET_ITEM(link->data));
        for (const auto& item : items)
            if (secret_item_get_locked(item.get()))
                TRY(unlock(item.get()));
        return items;
    }

    std::string label_;
    Handle<GHashTable, g_hash_table_unref> attributes_{g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)};
    glib::Cancellable cancellable_;
    glib::Error error_;
    glib::Object<SecretService> service_;
};

auto described_as(std::string_view what)
{
    return [what](const std::string& why) { return connectors::io_error(what, why); };
}

} // namespace

SourceResult<std::optional<std::string>> KeyringSecrets::get(const std::string& key, const std::stop_token& stop)
{
    Entry entry{service_, key, stop};
    TRY(entry.open());
    return entry.read().map_error(described_as("The keyring couldn't be read"));
}

SourceResult<> KeyringSecrets::set(const std::string& key, const std::string& value, const std::stop_token& stop)
{
    Entry entry{service_, key, stop};
    TRY(entry.open());
    return entry.write(value).map_error(described_as("The keyring couldn't be written"));
}

SourceResult<> KeyringSecrets::remove(const std::string& key, const std::stop_token& stop)
{
    Entry entry{service_, key, stop};
    TRY(entry.open());
    return entry.erase().map_error(described_as("The keyring item couldn't be removed"));
}

} // namespace keldora::connectors
