#pragma once

/// What an inbox's own mail shows of a receiving server that no table knows: the authserv-id that it writes.
///
/// A server writes its verdicts on top of every mail that it takes in, whoever sent it. What a sender writes heads
/// only that sender's mail, and a server that writes no verdicts leaves each mail headed by whatever came with it.
/// So an id is taken for the server's once it heads the verdicts of at least four in five of the mails looked at,
/// at least 30 mails, sent from at least 10 organisations: to make an id of its own count, a stranger would have to
/// send most of the inbox's mail, from as many domains of its own. Until then nothing is known of the server, and no
/// verdict of its mail proves anything.

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "connectors/message/headers.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace keldora::message {

class Learning {
public:
    /// Takes note of one mail of the inbox, sent from `sender`. The owner's own mail tells nothing of who receives.
    void note(const Headers& headers, std::string_view sender);

    /// The id of the inbox's server, once its mail has shown it.
    [[nodiscard]] std::optional<std::string> server_id() const;

    [[nodiscard]] std::size_t mails() const { return mails_; }

    [[nodiscard]] static Result<Learning> deserialize(const Json& stored);
    [[nodiscard]] Json to_json() const;

    bool operator==(const Learning&) const = default;

private:
    struct Heading {
        std::size_t mails = 0;
        /// The organisations whose mail it headed, as many as it takes to count.
        std::set<std::string> senders;

        bool operator==(const Heading&) const = default;
    };

    void forget_half();

    std::size_t mails_ = 0;
    std::map<std::string, Heading> ids_;
};

} // namespace keldora::message
