#include "connectors/secrets.hpp"

#include "base/text.hpp"

namespace keldora {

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

std::string connectors::secret_key(std::string_view kind, std::string_view account)
{
    return fmt::format("{}:{}", kind, account);
}

bool connectors::keeps_secret(std::string_view kind)
{
    return !text::is_one_of(kind, {"apple_mail", "thunderbird", "spark"});
}

} // namespace keldora
