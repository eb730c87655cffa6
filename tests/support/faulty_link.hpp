#pragma once

/// A link to a local server that goes bad part of the way: the connection drops, or the bytes come
/// slowly. It passes on whatever it gets, TLS included, so the client still talks to the real server.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace keldora::test {

class FaultyLink {
public:
    enum class Fault {
        drop,    ///< Hangs up on both sides.
        trickle, ///< Passes on a few bytes now and then.
    };

    /// The fault begins once the server has sent `sound_bytes`.
    FaultyLink(std::uint16_t server_port, Fault fault, std::size_t sound_bytes);
    ~FaultyLink();

    FaultyLink(const FaultyLink&) = delete;
    FaultyLink& operator=(const FaultyLink&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    /// Whether some connection has come as far as the fault.
    [[nodiscard]] bool has_gone_bad() const { return gone_bad_; }

private:
    void serve(const std::stop_token& stop);
    void pass_on(int client, int server, const std::stop_token& stop);

    std::uint16_t server_port_;
    Fault fault_;
    std::size_t sound_bytes_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> gone_bad_ = false;
    std::jthread thread_;
};

} // namespace keldora::test
