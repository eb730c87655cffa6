/*
 * Passes each call on to the real secret store while holding the shared mutex, provided that the
 * read is still current.
 */
#include "engine/guarded_secrets.hpp"

namespace keldora::engine {

connectors::SourceResult<std::optional<std::string>> GuardedSecrets::get(const std::string& key,
                                                                         const std::stop_token& stop)
{
    const auto lock = TRY(lock_if_current(stop));
    // An outdated read is told to stop, since an empty answer would look like a missing secret.
    return lock ? secrets_.get(key, stop) : fail(connectors::stopped_error());
}

connectors::SourceResult<> GuardedSecrets::set(const std::string& key, const std::string& value,
                                               const std::stop_token& stop)
{
    const auto lock = TRY(lock_if_current(stop));
    // An outdated write is dropped but reported as success.
    return lock ? secrets_.set(key, value, stop) : connectors::SourceResult<>{};
}

connectors::SourceResult<> GuardedSecrets::remove(const std::string& key, const std::stop_token& stop)
{
    const auto lock = TRY(lock_if_current(stop));
    return lock ? secrets_.remove(key, stop) : connectors::SourceResult<>{};
}

connectors::SourceResult<base::StoppableMutex::Lock> GuardedSecrets::lock_if_current(const std::stop_token& stop)
{
    auto lock = mutex_.lock(stop);
    if (!lock)
        return fail(connectors::stopped_error());
    // Asked only with the mutex held, or a renewal could slip in after the answer. A check that
    // fails is an error, not an empty lock.
    if (!TRY(is_current_().map_error(connectors::SourceError::failed)))
        lock.reset();
    return lock;
}

} // namespace keldora::engine
