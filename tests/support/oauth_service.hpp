#pragma once

#include "connectors/oauth/provider.hpp"
#include "support/http_server.hpp"

#include <atomic>
#include <future>

namespace keldora::test {

/// Stands in for Google or Microsoft over HTTPS. It hands out tokens only for its own code with the
/// right PKCE verifier, or for its refresh token, and `api` sees only requests with the latest one.
class OAuthService {
public:
    /// Every token begins with this, so that a test can look for leaks.
    static constexpr auto token_prefix = "s3cret-token";
    static constexpr auto refresh_token = "s3cret-token/refresh";

    OAuthService(HttpServer::Script api, const Certificate& certificate);

    /// `provider` with this service's addresses, its REST interface under "/api".
    [[nodiscard]] oauth::OAuthProvider serving(oauth::OAuthProvider provider) const;
    [[nodiscard]] std::vector<HttpRequest> requests() const { return server_.requests(); }

    /// Plays the user who consents on that page. The future has what their browser is shown in the end.
    /// Their browser finds this computer at `address`.
    [[nodiscard]] std::future<std::string> consent(const std::string& page_url, const char* address = "127.0.0.1");
    /// Plays the user who takes Keldora's access away.
    void revoke() { revoked_ = true; }

private:
    [[nodiscard]] HttpReply answer(const HttpRequest& request);
    [[nodiscard]] HttpReply grant(std::map<std::string, std::string> form);

    HttpServer::Script api_;
    std::mutex mutex_;
    std::map<std::string, std::string> consented_; ///< The query of the consent page.
    std::string access_token_;
    int granted_ = 0;
    std::atomic<bool> revoked_ = false;
    HttpServer server_;
};

/// Requests `target` from the port in `redirect_uri` as a browser would, and gives the whole answer.
[[nodiscard]] std::string visit(const std::string& redirect_uri, std::string_view target,
                                const char* address = "127.0.0.1");

} // namespace keldora::test
