#pragma once

#include "base/url.hpp"
#include "connectors/source_error.hpp"

#include <optional>
#include <string>

namespace keldora::oauth {

/// A mail service that is signed in to with OAuth 2.0: its addresses, and who Keldora is to it.
struct OAuthProvider {
    std::string auth_url;
    std::string token_url;
    std::string api_url; ///< The base of its REST interface. An access token goes nowhere else.
    std::string client_id;
    std::optional<std::string> client_secret;
    std::string name; ///< As the user knows it.
    std::string scope;
    url::Pairs extra;          ///< Further parameters for `auth_url`.
    std::string redirect_host; ///< What the service wants this computer to be called.
};

/// Each takes its client id from the environment, and needs access when none is set.
[[nodiscard]] connectors::SourceResult<OAuthProvider> google();
[[nodiscard]] connectors::SourceResult<OAuthProvider> microsoft();

} // namespace keldora::oauth
