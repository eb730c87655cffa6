#include "base/loopback.hpp"

namespace keldora::loopback {
namespace {

/// Another program may take the port on ::1 between the two binds; a new port then serves as well.
constexpr int tries_for_a_shared_port = 20;

Result<glib::Object<GSocket>> listen_at(GSocketFamily family, const char* host, std::uint16_t port, glib::Error& error)
{
    glib::Object<GSocket> socket{g_socket_new(family, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error.out())};
    const glib::Object<GSocketAddress> address{g_inet_socket_address_new_from_string(host, port)};
    if (!socket || !g_socket_bind(socket.get(), address.get(), false, error.out()) ||
        !g_socket_listen(socket.get(), error.out()))
        return fail(error.message());
    return socket;
}

} // namespace

Result<glib::Object<GSocket>> listen()
{
    glib::Error error;
    return listen_at(G_SOCKET_FAMILY_IPV4, "127.0.0.1", 0, error);
}

Result<std::uint16_t> port_of(GSocket* listener)
{
    glib::Error error;
    const glib::Object<GSocketAddress> address{g_socket_get_local_address(listener, error.out())};
    if (!address)
        return fail(error.message());
    return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address.get()));
}

Result<std::vector<glib::Object<GSocket>>> listen_on_both()
{
    for (int attempt = 0; attempt < tries_for_a_shared_port; ++attempt) {
        std::vector<glib::Object<GSocket>> sockets;
        sockets.push_back(TRY(listen()));
        const auto port = TRY(port_of(sockets.front().get()));
        glib::Error error;
        auto second = listen_at(G_SOCKET_FAMILY_IPV6, "::1", port, error);
        if (second) {
            sockets.push_back(std::move(*second));
            return sockets;
        }
        // Without IPv6, or with no ::1 on the loopback device (which GIO tells only as a plain failure),
        // nobody else can have it either.
        if (error.is(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) || error.is(G_IO_ERROR, G_IO_ERROR_FAILED))
            return sockets;
        if (!error.is(G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE))
            return fail(second.error());
    }
    return fail("No port was free on both 127.0.0.1 and ::1.");
}

} // namespace keldora::loopback
