#pragma once

#include "base/stoppable_mutex.hpp"
#include "connectors/secrets.hpp"

#include <functional>

namespace keldora::engine {

/// The secret store as one read sees it. Once the source has been removed or connected anew, the
/// read may neither send the new password to its old server nor write its old tokens back.
class GuardedSecrets final : public connectors::Secrets {
public:
    /// Whoever removes or renews a source holds `mutex`, so `is_current` stays true while it is held.
    GuardedSecrets(connectors::Secrets& secrets, base::StoppableMutex& mutex, std::function<Result<bool>()> is_current)
        : secrets_{secrets}, mutex_{mutex}, is_current_{std::move(is_current)}
    {}

    connectors::SourceResult<std::optional<std::string>> get(const std::string& key,
                                                             const std::stop_token& stop) override;
    connectors::SourceResult<> set(const std::string& key, const std::string& value,
                                   const std::stop_token& stop) override;
    connectors::SourceResult<> remove(const std::string& key, const std::stop_token& stop) override;

private:
    /// Empty when the read is out of date.
    [[nodiscard]] connectors::SourceResult<base::StoppableMutex::Lock> lock_if_current(const std::stop_token& stop);

    connectors::Secrets& secrets_;
    base::StoppableMutex& mutex_;
    std::function<Result<bool>()> is_current_;
};

} // namespace keldora::engine
