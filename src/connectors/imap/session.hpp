#pragma once

#include "connectors/imap/connection.hpp"
#include "connectors/imap/response.hpp"
#include "connectors/network.hpp"

#include <functional>
#include <span>

namespace keldora::imap {

/// Why a command has failed.
struct CommandError {
    std::string description; ///< In the user's words, to stand behind a sentence of the caller's.
    bool refused = false;    ///< The server has said no, and the session can go on.
    bool lost = false;       ///< The connection has dropped: the server may do better next time.
    bool garbled = false;    ///< The server's answer could not be read, and nothing more can be.
};

template <class T = void>
using CommandResult = Result<T, CommandError>;

/// `argument` as an IMAP quoted string. Refused when it holds a line break, which would start a command
/// of the argument's own making.
[[nodiscard]] CommandResult<std::string> quoted(std::string_view argument);

struct Inbox {
    std::uint32_t validity = 0; ///< UIDs mean the same messages only as long as this stays the same.
    std::optional<Uid> next_uid;
    std::uint32_t messages = 0;
};

/// How a set of messages is named: by their UIDs, or by their places in the inbox's order.
enum class Numbers { uids, places };

/// A connection that is logged in. None of its commands changes anything on the server, not even
/// whether a message has been seen.
class Session {
public:
    /// Gives up on a server that keeps it waiting.
    [[nodiscard]] static connectors::SourceResult<Session> open(const Login& login, std::string_view password,
                                                                const connectors::Network& network,
                                                                const std::stop_token& stop);

    [[nodiscard]] CommandResult<Inbox> examine_inbox(const std::stop_token& stop);
    [[nodiscard]] CommandResult<std::vector<Uid>> search(std::string_view query, const std::stop_token& stop);
    /// The first `most_message_bytes` of each message that the server still has. An answer without its UID
    /// or its text is passed over.
    [[nodiscard]] CommandResult<std::vector<Downloaded>> fetch(std::span<const Uid> uids, const std::stop_token& stop);
    /// The UID, arrival and size of each message of `set`, such as "4,9:12", in the inbox's order. Nothing
    /// of the messages themselves is downloaded. An answer without its UID, arrival or place is passed over.
    [[nodiscard]] CommandResult<std::vector<Described>> describe(std::string_view set, Numbers numbers,
                                                                 const std::stop_token& stop);
    /// A courtesy, for which it waits only briefly.
    void log_out(const Clock& clock, const std::stop_token& stop);

private:
    using Listener = std::function<void(Response&)>;

    explicit Session(Connection connection) : connection_{std::move(connection)} {}

    [[nodiscard]] CommandResult<> log_in(std::string_view user, std::string_view password, const std::stop_token& stop);
    /// Sends a command and waits for its end. `listener` gets what the server says before that.
    [[nodiscard]] CommandResult<> run(std::string_view command, const Listener& listener, const std::stop_token& stop);
    [[nodiscard]] CommandResult<Response> next_response(const std::stop_token& stop);

    Connection connection_;
    ResponseReader reader_;
    int commands_sent_ = 0;
};

} // namespace keldora::imap
