#include "connectors/secrets.hpp"

namespace keldora::connectors {

SourceResult<std::optional<std::string>> MemorySecrets::get(const std::string& key, const std::stop_token&)
{
    const std::scoped_lock lock{mutex_};
    const auto entry = values_.find(key);
    return entry == values_.end() ? std::nullopt : std::optional{entry->second};
}

SourceResult<> MemorySecrets::set(const std::string& key, const std::string& value, const std::stop_token&)
{
    const std::scoped_lock lock{mutex_};
    values_[key] = value;
    return {};
}

SourceResult<> MemorySecrets::remove(const std::string& key, const std::stop_token&)
{
    const std::scoped_lock lock{mutex_};
    values_.erase(key);
    return {};
}

std::string secret_key(SourceKind kind, std::string_view account)
{
    return fmt::format("{}:{}", name_of(kind), account);
}

bool keeps_secret(SourceKind kind)
{
    switch (kind) {
    case SourceKind::apple_mail:
    case SourceKind::thunderbird:
    case SourceKind::spark: return false;
    case SourceKind::gmail:
    case SourceKind::outlook:
    case SourceKind::imap: break;
    }
    return true;
}

} // namespace keldora::connectors
