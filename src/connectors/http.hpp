#pragma once

/// Blocking HTTP with the system's proxy settings. Every request is bounded in time and in size.

#include "base/calendar.hpp"
#include "base/result.hpp"
#include "connectors/trust.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace keldora::http {

using Headers = std::map<std::string, std::string>;

enum class Redirects {
    none,       ///< A redirect is an answer like any other.
    https_only, ///< A GET follows up to ten, without its own headers. One to plain HTTP is a failure.
};

struct Content {
    std::string type;
    std::string bytes;
};

struct Request {
    std::string url;
    Headers headers;
    std::optional<Content> post; ///< Without it the request is a GET.
    /// For everything, from connecting to the last byte of the body.
    Duration time_limit = std::chrono::seconds{30};
    /// For the name lookup, TCP and TLS.
    Duration connect_limit = std::chrono::seconds{10};
    /// In bytes, after decompression.
    std::size_t body_limit = std::size_t{64} << 20;
    Redirects redirects = Redirects::none;
};

struct Response {
    int status = 0;
    Headers headers; ///< Their names are in lower case.
    /// An error when it was too large, was cut off or came too late.
    Result<std::string> body;
    bool too_large = false; ///< Larger than the request's `body_limit`, so the body was not read.

    [[nodiscard]] bool is_success() const { return status >= 200 && status <= 299; }
    [[nodiscard]] bool is_server_error() const { return status >= 500 && status <= 599; }
};

/// Keeps connections open between requests. Any number of threads may use it at once.
class Client {
public:
    explicit Client(connectors::Trust trust = {});
    ~Client();

    /// Fails when no answer arrives. Any status is an answer.
    [[nodiscard]] Result<Response> send(const Request& request, const std::stop_token& stop) const;

private:
    class Session;

    [[nodiscard]] std::unique_ptr<Session> take_session() const;

    connectors::Trust trust_;
    mutable std::mutex mutex_;
    /// A session serves one request at a time, so no request ever queues behind another's connection.
    mutable std::vector<std::unique_ptr<Session>> idle_;
};

} // namespace keldora::http
