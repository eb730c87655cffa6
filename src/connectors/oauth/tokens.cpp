/*
 * Trades a grant, such as a consent code, for a token set with one form POST to the provider's
 * token endpoint, and turns such sets into the JSON kept in the secret store and back.
 * request_tokens sends the form, parses the body as a TokenReply, and either returns Tokens with
 * an absolute expiry or lets refusal choose the error. It stores nothing itself: the caller has to
 * pass the result to save_tokens.
 */
#include "connectors/oauth/tokens.hpp"

#include "base/json.hpp"
#include "connectors/gather.hpp"
#include "connectors/http.hpp"

#include <algorithm>

namespace keldora::oauth {
namespace {

constexpr std::int64_t usual_lifetime = 3600;
/// Keeps an absurd answer from overflowing the calendar.
constexpr std::int64_t longest_lifetime = std::int64_t{365} * 86'400;

// Holds an answer of either kind: all members are optional, since a refusal brings `error` in
// place of tokens.
struct TokenReply {
    std::optional<std::string> access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::int64_t> expires_in;
    std::optional<std::string> error;

    static Result<TokenReply> deserialize(const Json& json)
    {
        TokenReply reply;
        TRY(json::expect_object(json, "TokenReply"));
        TRY(json::read(json, "access_token", reply.access_token));
        TRY(json::read(json, "refresh_token", reply.refresh_token));
        TRY(json::read(json, "expires_in", reply.expires_in));
        TRY(json::read(json, "error", reply.error));
        return reply;
    }
};

http::Request token_request(const OAuthProvider& provider, url::Pairs form)
{
    form.emplace_back("client_id", provider.client_id);
    if (provider.client_secret)
        form.emplace_back("client_secret", *provider.client_secret);
    return {.url = provider.token_url, .post = {{"application/x-www-form-urlencoded", url::form(form)}}};
}

/// Why an answer has brought no tokens.
connectors::SourceError refusal(const std::string& name, const http::Response& response,
                                const Result<TokenReply>& reply)
{
    // Comes before the status check, because trying again can't revive a dead grant, even if the
    // status is a server error.
    if (reply && reply->error == "invalid_grant")
        return gather::sign_in_again(name);
    if (response.is_server_error())
        return connectors::SourceError::unreachable(name);
    if (!reply)
        return connectors::SourceError::failed(name + " sent an unreadable sign-in answer.");
    return connectors::SourceError::failed(
        fmt::format("{} refused the sign-in ({}).", name, reply->error.value_or("no reason given")));
}

} // namespace

Result<Tokens> Tokens::deserialize(const Json& json)
{
    Tokens tokens;
    TRY(json::read(json, "access", tokens.access));
    TRY(json::read(json, "refresh", tokens.refresh));
    TRY(json::read(json, "expires", tokens.expires));
    return tokens;
}

// The names have to match those in deserialize, or sets already stored can no longer be read.
std::string Tokens::serialize() const
{
    return json::write({{"access", access}, {"refresh", refresh}, {"expires", expires}});
}

connectors::SourceResult<Tokens> request_tokens(const OAuthProvider& provider, url::Pairs grant,
                                                const std::optional<std::string>& previous_refresh,
                                                const connectors::Network& network, const std::stop_token& stop)
{
    const auto response = http::Client{network.trust}.send(token_request(provider, std::move(grant)), stop);
    if (!response)
        return fail(connectors::SourceError::unreachable(provider.name));

    const auto reply = json::parse_as<TokenReply>(response->body.value_or(""));
    const auto access = reply ? reply->access_token : std::nullopt;
    const auto refresh = reply && reply->refresh_token ? reply->refresh_token : previous_refresh;
    // The tokens decide, not the HTTP status. sign_in passes no previous refresh token, so a first
    // answer without one fails here even if it holds an access token.
    if (!access || !refresh)
        return fail(refusal(provider.name, *response, reply));

    // `access` is set only if `reply` was parsed, so `reply` can be dereferenced here. A missing
    // lifetime counts as 3600 seconds, -5 becomes 0, and anything above 31,536,000 is cut to that.
    const auto lifetime = std::clamp<std::int64_t>(reply->expires_in.value_or(usual_lifetime), 0, longest_lifetime);
    return Tokens{*access, *refresh, network.clock.utc_now() + std::chrono::seconds{lifetime}};
}

connectors::SourceResult<> save_tokens(connectors::Secrets& secrets, const std::string& key, const Tokens& tokens,
                                       const std::stop_token& stop)
{
    return secrets.set(key, tokens.serialize(), stop);
}

} // namespace keldora::oauth
