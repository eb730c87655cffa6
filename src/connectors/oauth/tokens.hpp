#pragma once

#include "base/json_fwd.hpp"
#include "connectors/network.hpp"
#include "connectors/oauth/provider.hpp"
#include "connectors/secrets.hpp"

#include <optional>
#include <stop_token>
#include <string>

namespace keldora::oauth {

/// What a sign-in leaves in the secret store.
struct Tokens {
    std::string access;
    std::string refresh;
    UtcMoment expires; ///< Of the access token.

    [[nodiscard]] static Result<Tokens> deserialize(const Json& json);
    [[nodiscard]] std::string serialize() const;
};

/// Exchanges a code or a refresh token, which `grant` names, in one try. An answer without a refresh
/// token keeps `previous_refresh`.
[[nodiscard]] connectors::SourceResult<Tokens> request_tokens(const OAuthProvider& provider, url::Pairs grant,
                                                              const std::optional<std::string>& previous_refresh,
                                                              const connectors::Network& network,
                                                              const std::stop_token& stop);

[[nodiscard]] connectors::SourceResult<> save_tokens(connectors::Secrets& secrets, const std::string& key,
                                                     const Tokens& tokens, const std::stop_token& stop);

} // namespace keldora::oauth
