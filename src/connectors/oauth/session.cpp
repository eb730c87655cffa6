/*
 * Hands out an access token with some life left in it: loaded from the secrets at first use, then
 * kept in memory and renewed when it nears its end.
 */
#include "connectors/oauth/session.hpp"

#include "base/json.hpp"
#include "connectors/gather.hpp"

namespace keldora::oauth {
namespace {

constexpr std::chrono::seconds refresh_margin{90};

} // namespace

connectors::SourceResult<std::string> OAuthSession::access_token(const std::stop_token& stop)
{
    // Held through loading and refreshing, so callers that come together share one refresh.
    const std::scoped_lock lock{*mutex_};
    if (!tokens_)
        tokens_ = TRY(load(stop));
    // A token that expires at 12:00:00 is renewed from 11:58:30 on.
    if (network_.clock.utc_now() >= tokens_->expires - refresh_margin)
        tokens_ = TRY(refresh(tokens_->refresh, stop));
    return tokens_->access;
}

connectors::SourceResult<oauth::Tokens> OAuthSession::load(const std::stop_token& stop)
{
    const auto stored = TRY(secrets_.get(key_, stop));
    // Missing and unreadable tokens both lead to a new sign-in; a failure of the store itself is
    // passed on.
    return json::parse_as<oauth::Tokens>(stored.value_or("")).map_error([&](const std::string&) {
        return gather::sign_in_again(provider_.name);
    });
}

connectors::SourceResult<oauth::Tokens> OAuthSession::refresh(const std::string& refresh_token,
                                                              const std::stop_token& stop)
{
    const url::Pairs grant = {{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}};
    auto tokens = TRY(oauth::request_tokens(provider_, grant, refresh_token, network_, stop));
    TRY(oauth::save_tokens(secrets_, key_, tokens, stop));
    return tokens;
}

} // namespace keldora::oauth
