#pragma once

/// Both ends of a TCP connection on loopback, for tests that speak a protocol by hand.

#include "base/glib.hpp"
#include "base/task_group.hpp"
#include "support/test_authority.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::test {

/// One end of a connection, which closes when this goes.
class Peer {
public:
    Peer(glib::Object<GIOStream> stream, const std::stop_token& stop) : stream_{std::move(stream)}, cancel_{stop} {}

    /// Without TLS.
    [[nodiscard]] static Peer connect(std::uint16_t port, const char* address = "127.0.0.1");

    /// Without its line end. None when the connection ends first.
    [[nodiscard]] std::optional<std::string> read_line();
    /// Fewer bytes only when the connection ends first.
    [[nodiscard]] std::string read(std::size_t count);
    /// All that arrives until the other side closes, or the server stops.
    std::string read_to_end() { return read(std::string::npos); }
    /// False when the other side has gone.
    bool write(std::string_view bytes);

private:
    [[nodiscard]] bool receive();

    glib::Object<GIOStream> stream_;
    glib::Cancellable cancel_;
    std::string received_;
};

/// Listens on a free port of 127.0.0.1, and runs `serve` for each connection on a thread of its own.
class LocalServer {
public:
    /// With a certificate it speaks TLS, and `serve` sees only clients that have finished the handshake.
    explicit LocalServer(std::function<void(Peer&)> serve, const std::optional<Certificate>& certificate = {});

    [[nodiscard]] std::uint16_t port() const { return port_; }

private:
    void accept_all(const std::stop_token& stop);
    void serve_one(GSocket* socket, const std::stop_token& stop);

    std::function<void(Peer&)> serve_;
    glib::Object<GTlsCertificate> certificate_;
    glib::Object<GSocket> listener_;
    std::uint16_t port_;
    base::TaskGroup tasks_;
};

/// A port of 127.0.0.1 on which nothing listens.
[[nodiscard]] std::uint16_t free_port();

} // namespace keldora::test
