/*
 * Checks the HTTP client against local servers: what it sends, which servers it accepts, and how
 * it ends when a body, a redirect or an answer goes wrong. Failure can come at two levels, since
 * send gives a result and the body in its response is a result of its own. Servers with a
 * certificate from the test authority are accepted only by a client that was given that
 * authority's file.
 */
#include "connectors/http.hpp"

#include "support/builders.hpp"
#include "support/http_server.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using Fault = HttpReply::Fault;

TEST(Http, PostsOverTlsAndGivesAnyStatusAsAnAnswer)
{
    TestAuthority authority;
    const HttpServer server{HttpServer::in_turn({{401, "who?", {{"X-Why", "because"}}}}), authority.issue()};
    const http::Client client{connectors::Trust{authority.file()}};

    // A 401 is still a response here; judging the status is left to the caller. Header names come
    // back in lower case, so X-Why is found as x-why.
    const auto response = must(client.send(
        {.url = server.url("/a?b=c%20d"), .headers = {{"Authorization", "Bearer t"}}, .post = {{"text/plain", "hi"}}},
        {}));

    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.headers.at("x-why"), "because");
    EXPECT_EQ(must(response.body), "who?");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method + " " + request.target + " " + request.body, "POST /a?b=c%20d hi");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer t");
    EXPECT_EQ(request.headers.at("content-type"), "text/plain");
    EXPECT_EQ(request.headers.at("user-agent"), "Keldora/1.0.0");
}

TEST(Http, SendsNothingToAServerThatItCannotVerify)
{
    TestAuthority authority;
    const HttpServer unknown{HttpServer::in_turn({{}}), authority.issue()};
    const HttpServer misnamed{HttpServer::in_turn({{}}), authority.issue("DNS:elsewhere.example")};

    // The first client does not know the issuing authority. The second does, but the certificate
    // names another host. Both must fail during the handshake, before a request leaves.
    EXPECT_FALSE(http::Client{}.send({.url = unknown.url()}, {}));
    EXPECT_FALSE(http::Client{connectors::Trust{authority.file()}}.send({.url = misnamed.url()}, {}));
    EXPECT_TRUE(unknown.requests().empty());
    EXPECT_TRUE(misnamed.requests().empty());
}

TEST(Http, RefusesWhatIsNoWebRequest)
{
    const HttpServer server{HttpServer::in_turn({{}})};
    for (const auto* const url : {"", "file:///etc/passwd", "https://", "offers"})
        EXPECT_EQ(error_of(http::Client{}.send({.url = url}, {})), "not a web address") << url;
    // The line break would let the value add a Host header of its own, so the request is refused.
    EXPECT_FALSE(http::Client{}.send({.url = server.url(), .headers = {{"Prefer", "a\r\nHost: b"}}}, {}));
}

TEST(Http, NeverPassesOffPartOfABodyAsTheWhole)
{
    // The calls below must keep this order. A body of exactly 5 bytes fits the limit, and the
    // stalled one must fail once it exceeds 5, without waiting out the hour.
    const HttpServer server{HttpServer::in_turn({
        {.body = "12345"},
        {.body = "1234567", .fault = Fault::stall},
        {.body = "123", .fault = Fault::cut_body},
        {.body = "again"},
    })};
    const http::Client client;
    const auto body = [&] {
        // The outer must shows that the response itself arrived, even where its body turns out to
        // be an error.
        return must(client.send({.url = server.url(), .time_limit = 1h, .body_limit = 5}, {})).body;
    };

    EXPECT_EQ(must(body()), "12345");
    EXPECT_EQ(error_of(body()), "the answer is larger than 5 bytes");
    EXPECT_FALSE(body());
    EXPECT_EQ(must(body()), "again");
}

TEST(Http, GivesUpOnSilenceWhenTimeRunsOutOrItIsStopped)
{
    const HttpServer silent{HttpServer::in_turn({{.fault = Fault::silence}})};
    // Accepts the connection but never answers the TLS handshake, so only connect_limit can end
    // that request within the test.
    const LocalServer no_handshake{[](Peer& peer) { peer.read_to_end(); }};
    const http::Client client;

    // At the end of the test the jthread requests a stop and joins. If send ignored the stop, the
    // join would last until the hour is up.
    std::jthread waiting{
        [&](const std::stop_token& stop) { EXPECT_FALSE(client.send({.url = silent.url(), .time_limit = 1h}, stop)); }};
    // Waits until the request has arrived, so that the stop interrupts a wait for the answer and
    // not a call that has yet to begin.
    ASSERT_TRUE(eventually([&] { return !silent.requests().empty(); }));

    EXPECT_EQ(error_of(client.send({.url = silent.url(), .time_limit = 50ms}, {})), "no answer in time");
    const auto url = fmt::format("https://127.0.0.1:{}", no_handshake.port());
    EXPECT_EQ(error_of(client.send({.url = url, .time_limit = 1h, .connect_limit = 50ms}, {})), "no answer in time");
}

TEST(Http, FollowsRedirectsOnlyWhenAskedAndOnlyToHttps)
{
    TestAuthority authority;
    const HttpServer plain{HttpServer::in_turn({{}})};
    // A relative target, one that leads back to itself, and one that leaves https. A path not
    // listed is answered with its own name.
    const std::map<std::string, std::string> moves = {{"/old", "new"}, {"/loop", "/loop"}, {"/down", plain.url()}};
    const auto script = [&](const HttpRequest& request) {
        const auto move = moves.find(request.path);
        return move == moves.end() ? HttpReply{.body = request.path} : HttpReply{302, "", {{"Location", move->second}}};
    };
    const HttpServer server{script, authority.issue()};
    const http::Client client{connectors::Trust{authority.file()}};
    const auto get = [&](const char* path, http::Redirects redirects = http::Redirects::https_only) {
        return client.send({.url = server.url(path), .headers = {{"Authorization", "t"}}, .redirects = redirects}, {});
    };

    EXPECT_EQ(must(get("/old", http::Redirects::none)).status, 302);
    EXPECT_EQ(must(must(get("/old")).body), "/new");
    // The header is dropped on a redirect even when the target is the same server.
    EXPECT_FALSE(server.requests().back().headers.contains("authorization"));
    EXPECT_EQ(error_of(get("/loop")), "too many redirects");
    EXPECT_FALSE(get("/down"));
    // The redirect to plain http is refused before anything is sent there.
    EXPECT_TRUE(plain.requests().empty());
}

} // namespace
} // namespace keldora::test
