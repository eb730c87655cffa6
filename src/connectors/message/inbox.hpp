#pragma once

/// The inbox that a message is read for: whose it is, and which server took its mail in. Each inbox knows its server
/// from its own settings (the account's host, or the provider of its API), never from what a mail says of itself.

#include "connectors/message/providers.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

/// The server that takes an inbox's mail in: the authserv-ids that it writes, and where it writes its verdicts.
struct Server {
    std::string name;             ///< The provider's, as "Google", or the id that was learned.
    std::vector<std::string> ids; ///< Patterns, as `fits` reads them; "" for a verdict that names no server.
    Layout layout;

    bool operator==(const Server&) const = default;
};

struct Inbox {
    std::vector<std::string> addresses; ///< The owner's own, in lower case.
    /// None while it isn't known: then no verdict speaks for the inbox's mail.
    std::optional<Server> server;
};

[[nodiscard]] Server server_of(const Provider& provider);

/// The server of a provider of the table by its name, as "Google" for Gmail's own interface.
[[nodiscard]] std::optional<Server> server_named(std::string_view provider);

/// A server that is known by the one id that it writes, as one learned from its mail: its verdicts stand on top, in
/// one header or a few one after the other, as mail servers write them.
[[nodiscard]] Server server_writing(std::string id);

/// The provider that every one of the addresses is at, by its domain; none for no addresses, or for addresses at a
/// domain that we don't know or at different providers.
[[nodiscard]] std::optional<Server> server_of_addresses(std::span<const std::string> addresses);

/// The server whose IMAP or POP host `host` is. A host on this computer is a bridge, as Proton's is: then the
/// provider of the account's `addresses`. None for a host that we don't know.
[[nodiscard]] std::optional<Server> server_of_host(std::string_view host, std::span<const std::string> addresses);

} // namespace keldora::message
