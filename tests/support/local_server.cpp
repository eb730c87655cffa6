/*
 * Accepts TCP connections on loopback and hands each to a callback as a `Peer`, which reads lines
 * and counted bytes through a buffer. One task accepts and starts another for each client, which
 * does the TLS handshake, if there is a certificate, before the callback runs. A stop request
 * cancels blocking accepts, handshakes, reads and writes alike, which then look like a connection
 * that has ended.
 */
#include "support/local_server.hpp"

#include "base/loopback.hpp"
#include "support/builders.hpp"

#include <array>
#include <memory>
#include <stdexcept>

namespace keldora::test {
namespace {

glib::Object<GTlsCertificate> load(const Certificate& certificate)
{
    glib::Error error;
    glib::Object<GTlsCertificate> loaded{
        g_tls_certificate_new_from_files(certificate.file.c_str(), certificate.key.c_str(), error.out())};
    if (!loaded)
        throw std::runtime_error{error.message()};
    return loaded;
}

} // namespace

Peer Peer::connect(std::uint16_t port, const char* address)
{
    const glib::Object<GSocketClient> client{g_socket_client_new()};
    // Keeps the system's proxy settings from diverting the connection.
    g_socket_client_set_enable_proxy(client.get(), false);
    glib::Error error;
    auto* const connection = g_socket_client_connect_to_host(client.get(), address, port, nullptr, error.out());
    if (!connection)
        throw std::runtime_error{error.message()};
    return {glib::Object<GIOStream>{G_IO_STREAM(connection)}, {}};
}

std::optional<std::string> Peer::read_line()
{
    // A piece from the network may hold half a line or several, so the rest waits in `received_`:
    // "GET\r\nHo" gives "GET" and leaves "Ho" for the next read. A lone "\n" ends no line.
    while (received_.find("\r\n") == std::string::npos)
        if (!receive())
            return std::nullopt;
    auto line = read(received_.find("\r\n"));
    received_.erase(0, 2);
    return line;
}

std::string Peer::read(std::size_t count)
{
    // For `npos` the buffer is never long enough, so this goes on until `receive` fails; that is
    // how `read_to_end` works.
    while (received_.size() < count && receive()) {
    }
    auto bytes = received_.substr(0, count);
    received_.erase(0, count);
    return bytes;
}

bool Peer::write(std::string_view bytes)
{
    return bytes.empty() || g_output_stream_write_all(g_io_stream_get_output_stream(stream_.get()), bytes.data(),
                                                      bytes.size(), nullptr, cancel_.get(), nullptr);
}

bool Peer::receive()
{
    std::array<char, 4096> piece{};
    const auto count = g_input_stream_read(g_io_stream_get_input_stream(stream_.get()), piece.data(), piece.size(),
                                           cancel_.get(), nullptr);
    if (count > 0)
        received_.append(piece.data(), static_cast<std::size_t>(count));
    // Zero is the end of the stream and a negative count an error or a cancelled read; callers
    // treat them the same.
    return count > 0;
}

LocalServer::LocalServer(std::function<void(Peer&)> serve, const std::optional<Certificate>& certificate)
    : serve_{std::move(serve)},
      certificate_{certificate ? load(*certificate) : nullptr},
      listener_{must(loopback::listen())},
      port_{must(loopback::port_of(listener_.get()))}
{
    // Started last, when all that the tasks use is in place; `tasks_` is the last member for the
    // same reason, and is the first to be destroyed.
    tasks_.start("accept", [this](const std::stop_token& stop) { accept_all(stop); });
}

void LocalServer::accept_all(const std::stop_token& stop)
{
    const glib::Cancellable cancel{stop};
    // Blocks until a client comes, and gives null once the stop cancels it, which ends the loop.
    while (GSocket* const accepted = g_socket_accept(listener_.get(), cancel.get(), nullptr)) {
        // The task holds its share of the socket, which thus outlives this turn of the loop.
        auto socket = std::shared_ptr<GSocket>{accepted, g_object_unref};
        tasks_.start("serve", [this, socket](const std::stop_token& done) { serve_one(socket.get(), done); });
    }
}

void LocalServer::serve_one(GSocket* socket, const std::stop_token& stop)
{
    glib::Object<GIOStream> stream{G_IO_STREAM(g_socket_connection_factory_create_connection(socket))};
    if (certificate_) {
        // The TLS connection keeps its own reference to the plain stream, so `stream` can let go
        // of it.
        stream.reset(g_tls_server_connection_new(stream.get(), certificate_.get(), nullptr));
        if (!g_tls_connection_handshake(G_TLS_CONNECTION(stream.get()), glib::Cancellable{stop}.get(), nullptr))
            return;
    }
    Peer peer{std::move(stream), stop};
    serve_(peer);
}

std::uint16_t free_port()
{
    // The system picks the port for a listener that is gone again by the end of this expression.
    return must(loopback::port_of(must(loopback::listen()).get()));
}

} // namespace keldora::test
