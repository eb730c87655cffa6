/*
 * Describes how to sign in to Gmail and to Outlook. google and microsoft fill in what is fixed and
 * pass it to with_client_id, which adds the id from the environment or fails with a message that
 * names the missing variable. The environment is read again on each call.
 */
#include "connectors/oauth/provider.hpp"

#include "base/environment.hpp"
#include "base/text.hpp"
#include "core/source_label.hpp"

namespace keldora::oauth {
namespace {

std::optional<std::string> setting(const char* variable)
{
    auto value = base::environment(variable);
    // A blank value or one that isn't UTF-8 counts as not set. Trimming serves the test alone; the
    // value is returned as it stands.
    return value && text::is_valid_utf8(*value) && !text::trim(*value).empty() ? value : std::nullopt;
}

connectors::SourceResult<OAuthProvider> with_client_id(const char* variable, OAuthProvider provider)
{
    const auto client_id = setting(variable);
    if (!client_id)
        return fail(connectors::SourceError::needs_access(
            fmt::format("{} isn't set up in this build yet. It needs {}.", provider.name, variable)));
    provider.client_id = *client_id;
    return provider;
}

} // namespace

connectors::SourceResult<OAuthProvider> google()
{
    // A missing secret is no error here, unlike a missing client id. Offline access asks Google
    // for a refresh token, and the consent prompt makes it issue one on a repeated sign-in too.
    OAuthProvider provider{
        .auth_url = "https://accounts.google.com/o/oauth2/v2/auth",
        .token_url = "https://oauth2.googleapis.com/token",
        .api_url = "https://gmail.googleapis.com/gmail/v1/users/me",
        .client_secret = setting("KELDORA_GOOGLE_CLIENT_SECRET"),
        .name = std::string{core::label(SourceKind::gmail)},
        .scope = "https://www.googleapis.com/auth/gmail.readonly",
        .extra = {{"access_type", "offline"}, {"prompt", "consent"}},
        .redirect_host = "127.0.0.1",
    };
    return with_client_id("KELDORA_GOOGLE_CLIENT_ID", std::move(provider));
}

connectors::SourceResult<OAuthProvider> microsoft()
{
    // `offline_access` in the scope is what brings a refresh token here.
    OAuthProvider provider{
        .auth_url = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
        .token_url = "https://login.microsoftonline.com/common/oauth2/v2.0/token",
        .api_url = "https://graph.microsoft.com/v1.0",
        .name = std::string{core::label(SourceKind::outlook)},
        .scope = "https://graph.microsoft.com/Mail.Read offline_access",
        .extra = {{"prompt", "select_account"}},
        .redirect_host = "localhost",
    };
    return with_client_id("KELDORA_MS_CLIENT_ID", std::move(provider));
}

} // namespace keldora::oauth
