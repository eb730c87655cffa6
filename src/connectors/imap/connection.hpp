#pragma once

#include "base/glib.hpp"
#include "connectors/imap/login.hpp"
#include "connectors/source_error.hpp"
#include "connectors/trust.hpp"

#include <stop_token>
#include <string>
#include <string_view>

namespace keldora::imap {

/// A TLS connection to a server that has proved its name. There is no other kind.
class Connection {
public:
    [[nodiscard]] static connectors::SourceResult<Connection> open(const Login& login, const connectors::Trust& trust,
                                                                   const std::stop_token& stop);

    [[nodiscard]] Result<> send(std::string_view bytes, const std::stop_token& stop);
    /// Waits for some bytes. Gives none when the server has gone.
    [[nodiscard]] Result<std::string> receive(const std::stop_token& stop);

private:
    explicit Connection(glib::Object<GIOStream> stream) : stream_{std::move(stream)} {}

    glib::Object<GIOStream> stream_;
};

} // namespace keldora::imap
