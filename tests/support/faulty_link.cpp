/*
 * Stands between a client and a local server and copies bytes both ways until the chosen fault
 * begins. One thread accepts a client, opens its own connection to the server and stays with that
 * pair until it ends; further clients wait in the listen queue. Only `gone_bad_` changes while the
 * test's thread may read it, hence the atomic.
 */
#include "support/faulty_link.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <stdexcept>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;

// Bounds each wait in poll, so an idle thread notices a stop request within about 20 ms.
constexpr int poll_interval_ms = 20;
constexpr std::size_t trickle_bytes = 16;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A single send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
// an error here instead of a SIGPIPE that would end the test program.
bool send_all(int socket, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const auto sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

FaultyLink::FaultyLink(std::uint16_t server_port, Fault fault, std::size_t sound_bytes)
    : server_port_{server_port}, fault_{fault}, sound_bytes_{sound_bytes}
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname then writes the chosen port back into `address`.
    auto address = loopback(0);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error{"the faulty link can't listen"};
    port_ = ntohs(address.sin_port);
    // Started last, since `serve` uses the listener at once.
    thread_ = std::jthread{[this](const std::stop_token& stop) { serve(stop); }};
}

FaultyLink::~FaultyLink()
{
    thread_.request_stop();
    // The thread must be gone before the listener is closed, as it may still be polling it.
    thread_.join();
    ::close(listener_);
}

void FaultyLink::serve(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, poll_interval_ms) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const auto address = loopback(server_port_);
        if (client >= 0 && server >= 0 &&
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            pass_on(client, server, stop);
        ::close(client);
        ::close(server);
    }
}

/// One connection at a time is all that a mail source opens.
void FaultyLink::pass_on(int client, int server, const std::stop_token& stop)
{
    std::array<char, 65'536> buffer{};
    // Counted anew for each connection, and only for what the server sends.
    std::size_t from_server = 0;
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> ends{{{client, POLLIN, 0}, {server, POLLIN, 0}}};
        if (::poll(ends.data(), ends.size(), poll_interval_ms) <= 0)
            continue;
        // A hang-up also leads to recv, whose 0 then ends the connection on both sides.
        if ((ends[0].revents & (POLLIN | POLLHUP)) != 0) {
            const auto count = ::recv(client, buffer.data(), buffer.size(), 0);
            if (count <= 0 || !send_all(server, buffer.data(), static_cast<std::size_t>(count)))
                return;
        }
        if ((ends[1].revents & (POLLIN | POLLHUP)) == 0)
            continue;
        // Looked at only when the server has more to say, so an answer of exactly `sound_bytes`
        // still arrives whole before a drop.
        const bool bad = from_server >= sound_bytes_;
        gone_bad_ = gone_bad_ || bad;
        if (bad && fault_ == Fault::drop)
            return;
        // Reads stop exactly at the limit: with 100,000 sound bytes, a full first read of 65,536
        // leaves at most 34,464 for the next.
        const auto wanted = bad ? trickle_bytes : std::min(buffer.size(), sound_bytes_ - from_server);
        const auto count = ::recv(server, buffer.data(), wanted, 0);
        if (count <= 0 || !send_all(client, buffer.data(), static_cast<std::size_t>(count)))
            return;
        from_server += static_cast<std::size_t>(count);
        // At most 16 bytes per 10 ms, so about 1,600 bytes a second.
        if (bad)
            std::this_thread::sleep_for(10ms);
    }
}

} // namespace keldora::test
