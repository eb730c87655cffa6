#pragma once

/// Which of a message's `Authentication-Results` the inbox's own server wrote. Anybody can write the header, with any
/// server's authserv-id, into the mail that they send. So a verdict counts only where it bears an id of the inbox's
/// server and stands where that server writes its verdicts; every other one, and all of them for a server that isn't
/// known, proves nothing.

#include "connectors/message/headers.hpp"
#include "connectors/message/inbox.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace keldora::message {

struct OwnVerdicts {
    /// The server's verdicts, unfolded and decoded, in the order in which they stand.
    std::vector<std::string> texts;
    /// The index among the headers of the first of them, where the server writes them above all that came with the
    /// mail: what stands above it was written on the receiving side. None where that can't be told.
    std::optional<std::size_t> receiving_side_above;
};

[[nodiscard]] OwnVerdicts own_verdicts(const Headers& headers, const std::optional<Server>& server);

/// The authserv-id with which a verdict begins, in lower case: "mx.google.com" of "mx.google.com; dkim=pass …".
/// Empty when it begins with a result, as Microsoft writes them.
[[nodiscard]] std::string authserv_id(std::string_view verdict);

/// The index of the first header that only a sender writes (From, To, Subject, a DKIM signature, ...): where the mail
/// as it was sent begins, below what the servers on its way put on top. The number of headers when there is none.
[[nodiscard]] std::size_t mail_start(const Headers& headers);

} // namespace keldora::message
