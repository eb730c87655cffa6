#pragma once

/// Where passwords and tokens are kept. They never enter the database.

#include "connectors/source_error.hpp"
#include "core/source.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace keldora::connectors {

/// A store of texts by key, for any number of threads. An operation may wait for a person to unlock
/// the store, so none belongs on the main thread or under the engine's lock.
class Secrets {
public:
    virtual ~Secrets() = default;

    /// None only when there is no such entry.
    [[nodiscard]] virtual SourceResult<std::optional<std::string>> get(const std::string& key,
                                                                       const std::stop_token& stop) = 0;
    /// Makes the entry, or replaces its value.
    [[nodiscard]] virtual SourceResult<> set(const std::string& key, const std::string& value,
                                             const std::stop_token& stop) = 0;
    /// Succeeds when there is no such entry.
    [[nodiscard]] virtual SourceResult<> remove(const std::string& key, const std::stop_token& stop) = 0;
};

/// Secrets that last as long as the process. Never fails.
class MemorySecrets : public Secrets {
public:
    SourceResult<std::optional<std::string>> get(const std::string& key, const std::stop_token& stop) override;
    SourceResult<> set(const std::string& key, const std::string& value, const std::stop_token& stop) override;
    SourceResult<> remove(const std::string& key, const std::stop_token& stop) override;

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

/// Secrets in the user's keyring, through the Secret Service. Nothing is contacted before the first operation.
class KeyringSecrets final : public Secrets {
public:
    /// An entry is an item with the attributes "service" and "account", which holds the key.
    explicit KeyringSecrets(std::string service = "app.keldora") : service_{std::move(service)} {}

    SourceResult<std::optional<std::string>> get(const std::string& key, const std::stop_token& stop) override;
    SourceResult<> set(const std::string& key, const std::string& value, const std::stop_token& stop) override;
    SourceResult<> remove(const std::string& key, const std::stop_token& stop) override;

private:
    std::string service_;
};

/// The key of a source's password or tokens.
[[nodiscard]] std::string secret_key(SourceKind kind, std::string_view account);

/// Whether sources of this kind have a secret. The others work on a desktop without a keyring.
[[nodiscard]] bool keeps_secret(SourceKind kind);

} // namespace keldora::connectors
