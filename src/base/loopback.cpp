#include "base/loopback.hpp"

namespace keldora::loopback {

Result<glib::Object<GSocket>> listen()
{
    glib::Error error;
    glib::Object<GSocket> socket{
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error.out())};
    const glib::Object<GSocketAddress> address{g_inet_socket_address_new_from_string("127.0.0.1", 0)};
    if (!socket || !g_socket_bind(socket.get(), address.get(), false, error.out()) ||
        !g_socket_listen(socket.get(), error.out()))
        return fail(error.message());
    return socket;
}

Result<std::uint16_t> port_of(GSocket* listener)
{
    glib::Error error;
    const glib::Object<GSocketAddress> address{g_socket_get_local_address(listener, error.out())};
    if (!address)
        return fail(error.message());
    return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address.get()));
}

} // namespace keldora::loopback
