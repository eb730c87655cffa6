/*
 * Plays the token endpoint and the guarded API of an OAuth provider, and the user's browser as
 * well. `consent` remembers the query of the consent page and sends the code to the client's
 * redirect address; `grant` checks the token request against that query and issues a token, which
 * `answer` then demands before it calls `api_`. The consent page itself is never fetched.
 */
#include "support/oauth_service.hpp"

#include "base/base64url.hpp"

namespace keldora::test {
namespace {

// The space and the plus change in a form unless they are escaped, so a client that handles them
// carelessly sends another code and gets no token.
constexpr auto code = "4/the code+";

bool proves(const std::string& verifier, const std::string& challenge)
{
    std::string digest;
    // Two digits for each byte, 0x0a as "0a", match GLib's hex checksum. A challenge that does not
    // decode leaves the digest empty, which equals no checksum.
    for (const unsigned char byte : base64url::decode(challenge).value_or(""))
        digest += fmt::format("{:02x}", byte);
    return digest == glib::String{g_compute_checksum_for_string(G_CHECKSUM_SHA256, verifier.c_str(), -1)}.get();
}

} // namespace

OAuthService::OAuthService(HttpServer::Script api, const Certificate& certificate)
    : api_{std::move(api)}, server_{[this](const HttpRequest& request) { return answer(request); }, certificate}
{}

oauth::OAuthProvider OAuthService::serving(oauth::OAuthProvider provider) const
{
    provider.auth_url = server_.url("/auth");
    provider.token_url = server_.url("/token");
    provider.api_url = server_.url("/api");
    return provider;
}

std::future<std::string> OAuthService::consent(const std::string& page_url, const char* address)
{
    const std::scoped_lock lock{mutex_};
    // Must be stored before the browser starts, as the client may ask for a token as soon as it
    // has the code.
    consented_ = url::query_of(page_url);
    return std::async(std::launch::async, visit, consented_["redirect_uri"],
                      "/?" + url::form({{"state", consented_["state"]}, {"code", code}}), address);
}

HttpReply OAuthService::answer(const HttpRequest& request)
{
    if (request.path == "/token" && request.method == "POST")
        return grant(url::query_of("?" + request.body));
    if (revoked_ || request.headers.at("authorization") != "Bearer " + access_token_)
        return {.status = 401};
    return api_(request);
}

HttpReply OAuthService::grant(std::map<std::string, std::string> form)
{
    // `consent` changes `consented_` from the test's thread. The tokens need no such guard, as
    // `server_` calls its script for one request at a time.
    const std::scoped_lock lock{mutex_};
    const bool signs_in =
        form["grant_type"] == "authorization_code" && form["code"] == code &&
        form["client_id"] == consented_["client_id"] && form["redirect_uri"] == consented_["redirect_uri"] &&
        consented_["code_challenge_method"] == "S256" && proves(form["code_verifier"], consented_["code_challenge"]);
    const bool refreshes = form["grant_type"] == "refresh_token" && form["refresh_token"] == refresh_token;
    if (revoked_ || !(signs_in || refreshes))
        return {400, R"({"error":"invalid_grant"})"};

    // The second grant gives "s3cret-token-2", and from then on `answer` refuses the first with
    // 401.
    access_token_ = fmt::format("{}-{}", token_prefix, ++granted_);
    return {.body = fmt::format(R"({{"access_token":"{}","expires_in":600{}}})", access_token_,
                                signs_in ? fmt::format(R"(,"refresh_token":"{}")", refresh_token) : "")};
}

std::string visit(const std::string& redirect_uri, std::string_view target, const char* address)
{
    auto browser =
        Peer::connect(static_cast<std::uint16_t>(std::stoi(redirect_uri.substr(redirect_uri.rfind(':') + 1))), address);
    // The cookies of other programs on localhost make a request longer than the listener cares to read.
    browser.write(fmt::format("GET {} HTTP/1.1\r\nCookie: {}\r\n\r\n", target, std::string(20'000, 'c')));
    return browser.read_to_end();
}

} // namespace keldora::test
