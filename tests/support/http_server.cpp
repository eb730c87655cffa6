/*
 * Reads HTTP requests off a connection, lets a script choose each reply, and writes it back whole
 * or damaged as its fault demands. `serve` runs for each connection on that connection's own
 * thread and goes round `read_request`, `reply_to` and `bytes_of` until the client leaves or a
 * fault ends the exchange. Those threads share the script and the recorded requests, both under
 * `mutex_`.
 */
#include "support/http_server.hpp"

#include "base/text.hpp"
#include "base/url.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace keldora::test {
namespace {

using Fault = HttpReply::Fault;

std::optional<HttpRequest> read_request(Peer& peer)
{
    // A closed connection reads as an empty line, which never gives three words, and so ends the
    // loop in `serve`.
    const auto first_line = peer.read_line().value_or("");
    const auto words = text::split(first_line, ' ');
    if (words.size() != 3)
        return std::nullopt;

    HttpRequest request{.method = std::string{words[0]}, .target = std::string{words[1]}};
    request.path = request.target.substr(0, request.target.find('?'));
    request.query = url::query_of(request.target);
    for (auto line = peer.read_line(); line && !line->empty(); line = peer.read_line()) {
        const auto colon = line->find(':');
        request.headers[text::ascii_lower(line->substr(0, colon))] = text::trim(line->substr(colon + 1));
    }
    if (const auto length = request.headers.find("content-length"); length != request.headers.end())
        request.body = peer.read(std::stoul(length->second));
    return request;
}

std::string bytes_of(const HttpReply& reply)
{
    // The length counts the whole body even when a fault holds back its end: "abc" is announced as
    // 3 bytes but goes out as "ab", so the client knows that one is missing.
    auto bytes = fmt::format("HTTP/1.1 {} Scripted\r\nContent-Length: {}\r\n", reply.status, reply.body.size());
    for (const auto& [name, value] : reply.headers)
        bytes += fmt::format("{}: {}\r\n", name, value);
    bytes += "\r\n" + reply.body;

    switch (reply.fault) {
    case Fault::none: break;
    case Fault::hang_up:
    case Fault::silence: bytes.clear(); break;
    case Fault::cut_body:
    case Fault::stall: bytes.pop_back(); break;
    }
    return bytes;
}

} // namespace

// `server_` accepts connections as soon as it is built, so it must stay the last member: `serve`
// uses all the others.
HttpServer::HttpServer(Script script, const std::optional<Certificate>& certificate)
    : script_{std::move(script)},
      secure_{certificate.has_value()},
      server_{[this](Peer& peer) { serve(peer); }, certificate}
{}

HttpServer::Script HttpServer::in_turn(std::vector<HttpReply> replies)
{
    return [replies = std::move(replies), next = std::size_t{0}](const HttpRequest&) mutable {
        return replies[std::min(next++, replies.size() - 1)];
    };
}

std::string HttpServer::url(std::string_view path) const
{
    return fmt::format("{}://127.0.0.1:{}{}", secure_ ? "https" : "http", server_.port(), path);
}

std::vector<HttpRequest> HttpServer::requests() const
{
    const std::scoped_lock lock{mutex_};
    return requests_;
}

void HttpServer::serve(Peer& peer)
{
    while (const auto request = read_request(peer)) {
        const auto reply = reply_to(*request);
        peer.write(bytes_of(reply));
        // Keeps the connection open without a word until the client gives up or the server stops.
        if (reply.fault == Fault::silence || reply.fault == Fault::stall)
            peer.read_to_end();
        if (reply.fault != Fault::none)
            return;
    }
}

HttpReply HttpServer::reply_to(const HttpRequest& request)
{
    // One lock for both steps keeps the record in the order of the script's calls. A script must
    // not call `requests()` on its own server, which would wait for this lock forever.
    const std::scoped_lock lock{mutex_};
    requests_.push_back(request);
    return script_(request);
}

} // namespace keldora::test
