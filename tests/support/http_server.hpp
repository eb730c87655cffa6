#pragma once

/// A scripted web server on loopback:
///
///     HttpServer server{[](const HttpRequest& request) { return HttpReply{.body = request.path}; }};
///     client.send({.url = server.url("/offers")}, {});

#include "support/local_server.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace keldora::test {

struct HttpRequest {
    std::string method;
    std::string target; ///< Path and query, as they were sent.
    std::string path;
    std::map<std::string, std::string> query;   ///< Decoded.
    std::map<std::string, std::string> headers; ///< Their names are in lower case.
    std::string body;
};

struct HttpReply {
    enum class Fault {
        none,
        hang_up,  ///< The connection closes without an answer.
        silence,  ///< No answer ever comes.
        cut_body, ///< The connection closes before the body's last byte.
        stall,    ///< The body's last byte never comes.
    };

    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers;
    Fault fault = Fault::none;
};

class HttpServer {
public:
    /// Called for one request at a time, on the server's threads.
    using Script = std::function<HttpReply(const HttpRequest&)>;

    /// With a certificate from a `TestAuthority` it speaks HTTPS.
    explicit HttpServer(Script script, const std::optional<Certificate>& certificate = {});

    /// Gives the replies in turn, and the last one ever after.
    [[nodiscard]] static Script in_turn(std::vector<HttpReply> replies);

    [[nodiscard]] std::string url(std::string_view path = "") const;
    /// All so far, in the order of their arrival.
    [[nodiscard]] std::vector<HttpRequest> requests() const;

private:
    void serve(Peer& peer);
    [[nodiscard]] HttpReply reply_to(const HttpRequest& request);

    Script script_;
    bool secure_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    LocalServer server_;
};

} // namespace keldora::test
