#pragma once

/// Asking a mail service for a JSON document: which failures are tried again, and what the user reads
/// about the others.

#include "base/json.hpp"
#include "connectors/http.hpp"
#include "connectors/network.hpp"
#include "connectors/source_error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::gather {

[[nodiscard]] connectors::SourceError sign_in_again(std::string_view name);

/// One service's REST interface. Any number of threads may use it at once.
class Client {
public:
    /// The most that an answer may hold, in bytes: what one mail as large as any service allows can take.
    static constexpr std::size_t most_bytes = std::size_t{64} << 20;

    /// `name` is the service's, as the user knows it. An answer larger than `largest` is not read.
    Client(std::string name, const connectors::Network& network, std::size_t largest = most_bytes)
        : name_{std::move(name)}, clock_{network.clock}, http_{network.trust}, largest_{largest}
    {}

    using Body = std::optional<std::string>;

    /// The whole body of a successful answer. None when the service says that the resource is gone.
    /// `headers` go with the request, besides the credentials.
    [[nodiscard]] connectors::SourceResult<Body> get_text(const std::string& url, const std::string& token,
                                                          const std::stop_token& stop,
                                                          const http::Headers& headers = {}) const;

    /// The same, read as a `Record`.
    template <class Record>
    [[nodiscard]] connectors::SourceResult<std::optional<Record>>
    get_json(const std::string& url, const std::string& token, const std::stop_token& stop,
             const http::Headers& headers = {}) const
    {
        const auto body = TRY(get_text(url, token, stop, headers));
        if (!body)
            return std::optional<Record>{};
        auto record = json::parse_as<Record>(*body);
        if (!record)
            return fail(unreadable());
        return std::optional<Record>{std::in_place, std::move(*record)};
    }

    /// The failure of an answer that is not what the service should send.
    [[nodiscard]] connectors::SourceError unreadable() const;
    /// The failure of an answer larger than Keldora reads, which the service would send the same way again.
    [[nodiscard]] connectors::SourceError too_large() const;

private:
    [[nodiscard]] connectors::SourceResult<Body> conclude(Result<http::Response> answer) const;

    std::string name_;
    const Clock& clock_;
    http::Client http_;
    std::size_t largest_;
};

} // namespace keldora::gather
