/*
 * Sets up a signed-in account at a local OAuth service, so that tests can script what it answers
 * and look at what it was asked. A test registers answers with on() and opens a session();
 * requests that the service passes on reach route(), which looks them up among those answers.
 */
#pragma once

#include "connectors/oauth/session.hpp"
#include "support/builders.hpp"
#include "support/manual_clock.hpp"
#include "support/oauth_service.hpp"

#include <gtest/gtest.h>

namespace keldora::test {

/// An account at a local service, whose stored access token has expired.
class SignedInTest : public testing::Test {
protected:
    explicit SignedInTest(std::string name) : provider{service.serving({.client_id = "id", .name = std::move(name)})}
    {
        // Expiring at the clock's present moment makes "old" stale from the start, while the
        // refresh token is the service's own.
        must(oauth::save_tokens(secrets, "key", {"old", OAuthService::refresh_token, clock.utc_now()}, {}));
    }

    [[nodiscard]] oauth::OAuthSession session() { return {provider, "key", secrets, network}; }

    /// Answers the requests whose target holds `part`. Of several that fit, the one set last counts.
    void on(std::string part, HttpServer::Script script) { routes_.emplace_back(std::move(part), std::move(script)); }
    void on(std::string part, HttpReply reply)
    {
        on(std::move(part), [reply = std::move(reply)](const HttpRequest&) { return reply; });
    }
    void on(std::string part, std::string body) { on(std::move(part), HttpReply{.body = std::move(body)}); }

    [[nodiscard]] std::vector<HttpRequest> requests_to(std::string_view path) const
    {
        auto requests = service.requests();
        std::erase_if(requests, [&](const HttpRequest& request) { return !request.path.ends_with(path); });
        return requests;
    }

private:
    [[nodiscard]] HttpReply route(const HttpRequest& request) const
    {
        // Searched from the back, so a test can override an answer by adding another for the same
        // part.
        for (auto each = routes_.rbegin(); each != routes_.rend(); ++each)
            if (request.target.find(each->first) != std::string::npos)
                return each->second(request);
        return {.status = 404};
    }

    // Declared before the service, whose handler reads it: members are destroyed in reverse, so
    // the routes outlive the service.
    std::vector<std::pair<std::string, HttpServer::Script>> routes_;

protected:
    TestAuthority authority;
    OAuthService service{[this](const HttpRequest& request) { return route(request); }, authority.issue()};
    ManualClock clock{utc("2026-12-19 10:00:00")};
    connectors::Network network{clock, connectors::Trust{authority.file()}};
    oauth::OAuthProvider provider;
    connectors::MemorySecrets secrets;
};

} // namespace keldora::test
