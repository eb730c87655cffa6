#pragma once

/// The Unix socket between the bridge and the application. A connection carries one line each way.

#include "base/glib.hpp"
#include "base/result.hpp"

#include <unistd.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace keldora::assistants {

[[nodiscard]] std::filesystem::path socket_path(const std::filesystem::path& data_folder);

/// Errors are the system's own words. A peer that is silent for thirty seconds is one of them.
class Connection {
public:
    [[nodiscard]] static Result<Connection> open(const std::filesystem::path& path);

    /// Up to the first line feed, or to the end of the stream.
    [[nodiscard]] Result<std::string> read_line(const std::stop_token& stop);
    [[nodiscard]] Result<> write_line(std::string line, const std::stop_token& stop);

private:
    friend class Listener;

    explicit Connection(glib::Object<GSocket> socket);

    glib::Object<GSocket> socket_;
};

class Listener {
public:
    /// Takes the place of whatever file is there. Only programs of `owner` are served, however open the folder.
    [[nodiscard]] static Result<Listener> open(const std::filesystem::path& path, uid_t owner = ::getuid());

    /// The next connection of the owner's; any other is closed unanswered.
    [[nodiscard]] Result<Connection> accept(const std::stop_token& stop);

private:
    Listener(glib::Object<GSocket> socket, uid_t owner) : socket_{std::move(socket)}, owner_{owner} {}

    [[nodiscard]] bool is_owners(GSocket* peer) const;

    glib::Object<GSocket> socket_;
    uid_t owner_;
};

} // namespace keldora::assistants
