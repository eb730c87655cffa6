/*
 * Passes lines of text between two programs over a Unix stream socket, and turns GLib's failures
 * into Result values. One side opens a Listener at a path and accepts from it, the other calls
 * Connection::open on the same path. Both reach the path through Address, and both end up with a
 * Connection to read and write. A triggered stop token ends the waits for accepting, reading and
 * writing.
 */
#include "assistants/socket.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>

namespace keldora::assistants {
namespace {

// GLib counts this anew for each wait, so it limits silence and not the whole exchange;
// Server::read_request sets its own deadline for that.
constexpr unsigned patience_seconds = 30;
constexpr std::size_t longest_line = 16 << 20;

/// A socket's address, which holds a path of little more than a hundred bytes: a data folder's may well be
/// longer. Such a path is reached through its folder, by a short name that lasts as long as the address.
class Address {
public:
    [[nodiscard]] static Result<Address> of(const std::filesystem::path& path)
    {
        Address address;
        std::string name = path.native();
        // The terminating zero needs a place too: with the 108 bytes that Linux has, a path of 107
        // is used as it is and one of 108 goes through its folder.
        if (name.size() >= sizeof(sockaddr_un::sun_path)) {
            auto folder = FileDescriptor::open(path.parent_path(), O_PATH | O_DIRECTORY);
            if (!folder)
                return fail("{} can't be reached: {}", path.parent_path().string(), folder.error().message());
            // With descriptor 7 this gives /proc/self/fd/7/assistants.sock, 31 bytes however deep
            // the folder lies. Only this process can use that name, and only while the descriptor
            // is open.
            name = fmt::format("/proc/self/fd/{}/{}", folder->get(), path.filename().string());
            address.folder_ = std::move(*folder);
        }
        // Cut short, it would name another file.
        if (name.size() >= sizeof(sockaddr_un::sun_path))
            return fail("{} is too long a path for a socket", path.string());
        address.address_.reset(g_unix_socket_address_new(name.c_str()));
        return address;
    }

    [[nodiscard]] GSocketAddress* get() const { return address_.get(); }

private:
    Address() = default;

    FileDescriptor folder_;
    glib::Object<GSocketAddress> address_;
};

Result<glib::Object<GSocket>> new_socket()
{
    glib::Error error;
    glib::Object<GSocket> socket{
        g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, error.out())};
    if (!socket)
        return fail(error.message());
    return socket;
}

} // namespace

std::filesystem::path socket_path(const std::filesystem::path& data_folder)
{
    return data_folder / "assistants.sock";
}

Connection::Connection(glib::Object<GSocket> socket) : socket_{std::move(socket)}
{
    g_socket_set_timeout(socket_.get(), patience_seconds);
}

Result<Connection> Connection::open(const std::filesystem::path& path)
{
    const auto address = TRY(Address::of(path));
    Connection connection{TRY(new_socket())};
    glib::Error error;
    if (!g_socket_connect(connection.socket_.get(), address.get(), nullptr, error.out()))
        return fail(error.message());
    return connection;
}

Result<std::string> Connection::read_line(const std::stop_token& stop)
{
    const glib::Cancellable cancellable{stop};
    std::string line;
    for (std::array<char, 8192> block; line.size() <= longest_line;) {
        glib::Error error;
        const auto count = g_socket_receive(socket_.get(), block.data(), block.size(), cancellable.get(), error.out());
        if (count < 0)
            return fail(error.message());

        const std::string_view received{block.data(), static_cast<std::size_t>(count)};
        // Without a line feed, find gives npos and substr takes the whole block. What follows a
        // line feed in the same block is dropped.
        line += received.substr(0, received.find('\n'));
        // An empty block is the end of the stream, so a peer that closes at once gives an empty
        // line and not an error. UTF-8 is checked on the whole line, because a character may be
        // split between two blocks.
        if (received.empty() || text::contains(received, "\n"))
            return text::is_valid_utf8(line) ? Result<std::string>{line} : fail("The message is not valid UTF-8");
    }
    return fail("The message is too long");
}

Result<> Connection::write_line(std::string line, const std::stop_token& stop)
{
    const glib::Cancellable cancellable{stop};
    // The view looks into line, which must not change from here on. A send may take just a part,
    // and the loop sends the rest.
    for (std::string_view rest = line += '\n'; !rest.empty();) {
        glib::Error error;
        const auto count = g_socket_send(socket_.get(), rest.data(), rest.size(), cancellable.get(), error.out());
        if (count < 0)
            return fail(error.message());
        rest.remove_prefix(count);
    }
    return {};
}

Result<Listener> Listener::open(const std::filesystem::path& path, uid_t owner)
{
    // Made before the unlink, so that a path which can't be used fails with the old file still in
    // place.
    const auto address = TRY(Address::of(path));
    auto socket = TRY(new_socket());
    ::unlink(path.c_str());

    glib::Error error;
    if (!g_socket_bind(socket.get(), address.get(), false, error.out()))
        return fail(error.message());
    ::chmod(path.c_str(), files::owner_only);
    // Connecting is refused until this call, so the mode is set first.
    if (!g_socket_listen(socket.get(), error.out()))
        return fail(error.message());
    return Listener{std::move(socket), owner};
}

Result<Connection> Listener::accept(const std::stop_token& stop)
{
    for (;;) {
        glib::Error error;
        // Waits without a time limit. A stop comes back as an error too, so Server::serve looks at
        // its token before it logs one.
        glib::Object<GSocket> socket{g_socket_accept(socket_.get(), glib::Cancellable{stop}.get(), error.out())};
        if (!socket)
            return fail(error.message());
        if (is_owners(socket.get()))
            return Connection{std::move(socket)};
        base::log_line("assistants", "a program of another user was turned away");
    }
}

/// A data folder on a disk without owners leaves the socket open to every user, and the trials are not theirs.
bool Listener::is_owners(GSocket* peer) const
{
    const glib::Object<GCredentials> credentials{g_socket_get_credentials(peer, nullptr)};
    // Credentials that can't be read count as another user's: a missing object gives false, and a
    // failed look-up gives -1, which is no user's number.
    return credentials && g_credentials_get_unix_user(credentials.get(), nullptr) == owner_;
}

} // namespace keldora::assistants
