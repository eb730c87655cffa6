#pragma once

#include "connectors/oauth/tokens.hpp"

#include <memory>
#include <mutex>

namespace keldora::oauth {

/// The sign-in of one account, kept fresh. Any number of threads may ask it for a token at once.
class OAuthSession {
public:
    /// The tokens are under `key` in `secrets`, which has to outlive the session.
    OAuthSession(OAuthProvider provider, std::string key, connectors::Secrets& secrets, connectors::Network network)
        : provider_{std::move(provider)}, key_{std::move(key)}, secrets_{secrets}, network_{std::move(network)}
    {}

    [[nodiscard]] const OAuthProvider& provider() const { return provider_; }
    [[nodiscard]] const connectors::Network& network() const { return network_; }

    /// One that is good for a while yet. A refreshed set is saved before it is used.
    [[nodiscard]] connectors::SourceResult<std::string> access_token(const std::stop_token& stop);

private:
    [[nodiscard]] connectors::SourceResult<oauth::Tokens> load(const std::stop_token& stop);
    [[nodiscard]] connectors::SourceResult<oauth::Tokens> refresh(const std::string& refresh_token,
                                                                  const std::stop_token& stop);

    OAuthProvider provider_;
    std::string key_;
    connectors::Secrets& secrets_;
    connectors::Network network_;
    /// Held during a refresh, so that one serves all who wait.
    std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    std::optional<oauth::Tokens> tokens_;
};

} // namespace keldora::oauth
