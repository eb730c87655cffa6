#pragma once

/// Signing in with the user's browser: the authorisation code flow with PKCE (RFC 7636) and a
/// redirect to this computer (RFC 8252).

#include "connectors/oauth/session.hpp"

#include <functional>

namespace keldora::oauth {

/// Shows an address in the user's browser, and returns without waiting for it.
using Browser = std::function<Result<>(const std::string& url)>;

/// Whose mailbox a sign-in has opened.
struct Account {
    std::string name;  ///< Tells it from the service's other accounts. May be an opaque id.
    std::string shown; ///< Its address, as far as the service tells.

    bool operator==(const Account&) const = default;
};

/// Asks a service whose mailbox the session opens.
using FindAccount = connectors::SourceResult<Account> (*)(OAuthSession, const std::stop_token&);

struct SignedIn {
    Account account;
    std::string secret; ///< The tokens, as they are to be kept under the account's key.
};

/// Waits for the user for five minutes at most. Stores nothing.
[[nodiscard]] connectors::SourceResult<SignedIn> sign_in(const OAuthProvider& provider, FindAccount find_account,
                                                         const Browser& browser, const connectors::Network& network,
                                                         const std::stop_token& stop);

} // namespace keldora::oauth
