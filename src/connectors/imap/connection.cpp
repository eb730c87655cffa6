/*
 * Opens a TLS connection to an IMAP server and moves raw bytes over it. Connection::open checks
 * the name, fetches the trusted certificates, makes the plain connection and has secure() do the
 * handshake, so a Connection exists only once all of that has worked. Its failures are worded for
 * the user, while send and receive give the library's message behind "io:". The stop token is
 * turned into a GCancellable for connecting, for the handshake and for each transfer.
 */
#include "connectors/imap/connection.hpp"

#include "base/log.hpp"
#include "base/text.hpp"

#include <algorithm>

namespace keldora::imap {
namespace {

constexpr std::size_t piece_size = 16'384;

bool is_label(std::string_view label)
{
    const auto is_allowed = [](char byte) {
        return text::is_ascii_letter(byte) || text::is_ascii_digit(byte) || byte == '-' || byte == '_';
    };
    return !label.empty() && label.size() <= 63 && !label.starts_with('-') && !label.ends_with('-') &&
           std::ranges::all_of(label, is_allowed);
}

bool is_server_name(const std::string& host)
{
    // g_hostname_is_ip_address stops at a NUL, so a host with more behind one goes on to the label
    // check, which refuses it.
    if (host.find('\0') == std::string::npos && g_hostname_is_ip_address(host.c_str()))
        return true;
    const auto name = std::string_view{host}.substr(0, host.size() - (host.ends_with('.') ? 1 : 0));
    const auto labels = text::split(name, '.');
    // A last label of digits alone is refused: an IP address with a number such as 300 at its end
    // isn't one, and would otherwise pass for a name.
    return name.size() <= 253 && std::ranges::all_of(labels, is_label) &&
           !std::ranges::all_of(labels.back(), text::is_ascii_digit);
}

/// Null when the name is unknown or none of its addresses answers.
glib::Object<GSocketConnection> connect(GSocketConnectable* server, bool may_use_proxy, GCancellable* cancellable)
{
    const glib::Object<GSocketClient> client{g_socket_client_new()};
    g_socket_client_set_enable_proxy(client.get(), may_use_proxy);
    return glib::Object<GSocketConnection>{g_socket_client_connect(client.get(), server, cancellable, nullptr)};
}

/// What the user has to look into, for the fault of a certificate that matters most.
std::optional<std::string> certificate_fault(GTlsCertificateFlags faults, const std::string& host)
{
    // The first match wins: a certificate that has expired and comes from an unknown authority is
    // reported for its authority.
    if ((faults & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0)
        return fmt::format("{}'s certificate comes from an authority that this computer doesn't trust.", host);
    if ((faults & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0)
        return fmt::format("{}'s certificate is for another server. Check the server's name.", host);
    if ((faults & G_TLS_CERTIFICATE_EXPIRED) != 0)
        return fmt::format("{}'s certificate has expired.", host);
    if ((faults & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0)
        return fmt::format("{}'s certificate isn't valid yet. Check this computer's date.", host);
    return std::nullopt;
}

/// Whether the link went down in the middle of the handshake, which cuts the server's TLS short: a server
/// whose TLS is bad says so in full.
bool is_cut_short(const glib::Error& error)
{
    return error.get()->domain == G_IO_ERROR || error.is(G_TLS_ERROR, G_TLS_ERROR_NOT_TLS) ||
           error.is(G_TLS_ERROR, G_TLS_ERROR_EOF);
}

/// With no handler for "accept-certificate", GIO refuses a certificate that has any fault.
connectors::SourceResult<glib::Object<GIOStream>> secure(GSocketConnection* plain, GSocketConnectable* server,
                                                         const Login& login, GTlsDatabase* trusted,
                                                         const std::stop_token& stop)
{
    // After a stop, an unfinished handshake says nothing about the server's TLS.
    const auto insecure = [&](std::string_view why) {
        if (stop.stop_requested())
            return connectors::SourceError::unreachable(login.host);
        return connectors::io_error(fmt::format("{} has no secure connection on port {}", login.host, login.port), why);
    };
    glib::Error error;
    // The server is also the identity that the certificate has to match.
    glib::Object<GIOStream> stream{g_tls_client_connection_new(G_IO_STREAM(plain), server, error.out())};
    if (!stream)
        return fail(connectors::io_error("Secure connections aren't available", error.message()));
    auto* const tls = G_TLS_CONNECTION(stream.get());
    g_tls_connection_set_database(tls, trusted);
    // IMAP says itself where an answer ends, so one that is cut off is noticed anyway.
    g_tls_connection_set_require_close_notify(tls, false);
    // Doing the handshake here, not at the first read, lets its failures be told apart: a bad
    // certificate first, then a lost link, then a server without proper TLS.
    if (!g_tls_connection_handshake(tls, glib::Cancellable{stop}.get(), error.out())) {
        const auto faults = g_tls_connection_get_peer_certificate_errors(tls);
        if (auto fault = certificate_fault(faults, login.host); fault && !stop.stop_requested())
            return fail(connectors::SourceError::failed(std::move(*fault)));
        if (is_cut_short(error))
            return fail(connectors::SourceError::unreachable(login.host));
        // The TLS library's words would mean nothing to the user; a plain-text port is what this mostly is.
        base::log_line("imap", error.message());
        return fail(insecure("the server there doesn't answer in TLS. IMAP over TLS is usually on port 993"));
    }
    // The enumerators rise with the version and start with an unknown one at 0, which is refused
    // too.
    if (g_tls_connection_get_protocol_version(tls) < G_TLS_PROTOCOL_VERSION_TLS_1_2)
        return fail(insecure("its TLS is older than version 1.2"));
    return stream;
}

} // namespace

connectors::SourceResult<Connection> Connection::open(const Login& login, const connectors::Trust& trust,
                                                      const std::stop_token& stop)
{
    if (!is_server_name(login.host))
        return fail(connectors::SourceError::failed(fmt::format("“{}” isn't a server name.", login.host)));
    const auto trusted = trust.database();
    if (!trusted)
        return fail(connectors::io_error("Secure connections aren't available", trusted.error()));

    const glib::Cancellable cancellable{stop};
    const glib::Object<GSocketConnectable> server{g_network_address_new(login.host.c_str(), login.port)};
    // A proxy would look for a loopback host on its own machine.
    const auto plain = connect(server.get(), !connectors::is_loopback(login.host), cancellable.get());
    if (!plain)
        return fail(connectors::SourceError::unreachable(login.host));

    // The TLS stream holds its own reference to the plain connection, so that may go out of scope
    // here.
    return Connection{TRY(secure(plain.get(), server.get(), login, trusted->get(), stop))};
}

Result<> Connection::send(std::string_view bytes, const std::stop_token& stop)
{
    glib::Error error;
    // Writes on until all bytes are out. After a failure some of them may have been sent, and how
    // many isn't known.
    if (!g_output_stream_write_all(g_io_stream_get_output_stream(stream_.get()), bytes.data(), bytes.size(), nullptr,
                                   glib::Cancellable{stop}.get(), error.out()))
        return fail("io: {}", error.message());
    return {};
}

// One read gives what has arrived, up to 16,384 bytes: that may be part of a line or several at
// once, so the caller has to put the pieces together.
Result<std::string> Connection::receive(const std::stop_token& stop)
{
    glib::Error error;
    std::string bytes(piece_size, '\0');
    const auto count = g_input_stream_read(g_io_stream_get_input_stream(stream_.get()), bytes.data(), bytes.size(),
                                           glib::Cancellable{stop}.get(), error.out());
    if (count < 0)
        return fail("io: {}", error.message());
    // At the end of the stream the count is 0 and the result empty. A negative count must have
    // been turned away before the cast, which would make it huge.
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

} // namespace keldora::imap
