#include "connectors/oauth/sign_in.hpp"

#include "base/base64url.hpp"
#include "base/deadline.hpp"
#include "base/glib.hpp"
#include "connectors/gather.hpp"
#include "connectors/oauth/redirect_listener.hpp"

#include <unistd.h>

#include <array>
#include <system_error>

namespace keldora::oauth {
namespace {

constexpr std::chrono::seconds sign_in_limit{300};

/// 32 bytes from the system's secure generator, as 43 characters that are safe in an address.
std::string random_token()
{
    std::array<char, 32> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0)
        throw std::system_error{errno, std::generic_category(), "getentropy"};
    return base64url::encode({bytes.data(), bytes.size()});
}

/// The values of one sign-in.
struct Attempt {
    std::string redirect_uri;
    std::string state = random_token();    ///< Tells the browser's return from a forgery.
    std::string verifier = random_token(); ///< Makes the code useless to whoever else sees it.
};

std::string challenge_of(std::string_view verifier)
{
    const Handle<GChecksum, g_checksum_free> checksum{g_checksum_new(G_CHECKSUM_SHA256)};
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(verifier.data()), std::ssize(verifier));
    std::array<char, 32> digest{};
    gsize size = digest.size();
    g_checksum_get_digest(checksum.get(), reinterpret_cast<guint8*>(digest.data()), &size);
    return base64url::encode({digest.data(), size});
}

connectors::SourceResult<std::string> consent_page(const OAuthProvider& provider, const Attempt& attempt)
{
    if (glib::Error error; !g_uri_is_valid(provider.auth_url.c_str(), G_URI_FLAGS_NONE, error.out()))
        return fail(connectors::io_error("Sign-in address", error.message()));

    url::Pairs query = {
        {"client_id", provider.client_id}, {"redirect_uri", attempt.redirect_uri},
        {"response_type", "code"},         {"scope", provider.scope},
        {"state", attempt.state},          {"code_challenge", challenge_of(attempt.verifier)},
        {"code_challenge_method", "S256"},
    };
    query.insert(query.end(), provider.extra.begin(), provider.extra.end());
    return provider.auth_url + "?" + url::form(query);
}

/// Sends the user to the service, and gives what the token endpoint needs to hear of their consent.
connectors::SourceResult<url::Pairs> ask_user(const OAuthProvider& provider, const Browser& browser, const Clock& clock,
                                              const std::stop_token& stop)
{
    const auto listener = RedirectListener::open(provider.redirect_host);
    if (!listener)
        return fail(connectors::io_error("Couldn't start the sign-in page", listener.error()));

    const Attempt attempt{fmt::format("http://{}:{}", provider.redirect_host, listener->port())};
    const auto address = TRY(consent_page(provider, attempt));
    TRY(browser(address).map_error(connectors::SourceError::failed));

    const base::Deadline deadline{clock, sign_in_limit, stop};
    const auto redirect = listener->wait_for(attempt.state, clock, deadline.token());
    if (!redirect)
        return fail(connectors::SourceError::failed("The sign-in took too long. Try again."));
    if (!redirect->code)
        return fail(connectors::SourceError::failed(provider.name + " wasn't connected."));
    return url::Pairs{
        {"grant_type", "authorization_code"},
        {"code", *redirect->code},
        {"redirect_uri", attempt.redirect_uri},
        {"code_verifier", attempt.verifier},
    };
}

} // namespace

connectors::SourceResult<SignedIn> sign_in(const OAuthProvider& provider, FindAccount find_account,
                                           const Browser& browser, const connectors::Network& network,
                                           const std::stop_token& stop)
{
    auto grant = TRY(ask_user(provider, browser, network.clock, stop));
    const auto tokens = TRY(request_tokens(provider, std::move(grant), std::nullopt, network, stop));

    // The real key is made of the account, and only the tokens can tell which that is.
    const std::string key = "new";
    connectors::MemorySecrets meanwhile;
    TRY(save_tokens(meanwhile, key, tokens, stop));
    auto account = TRY(find_account({provider, key, meanwhile, network}, stop));

    // Read back, since a refresh on the way may have replaced them. Without them there is nothing to keep.
    auto secret = TRY(meanwhile.get(key, stop));
    if (!secret)
        return fail(gather::sign_in_again(provider.name));
    return SignedIn{std::move(account), std::move(*secret)};
}

} // namespace keldora::oauth
