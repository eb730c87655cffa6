#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

/// The inbox that a message is read for: whose it is, and whose verdicts on its mail count.
struct Inbox {
    std::vector<std::string> addresses; ///< The owner's own, in lower case.
    /// The authserv-ids that the inbox's provider writes on its `Authentication-Results`, whose headers count
    /// wherever they stand, as "mx.google.com". "" stands for a provider that writes none: then its first header
    /// counts when it names none.
    std::vector<std::string> provider_ids;
};

/// The authserv-ids of the provider whose IMAP or POP server `host` is. None for a server that we don't know: its
/// verdicts then count only where they stand above the mail's way in.
[[nodiscard]] std::vector<std::string> provider_ids(std::string_view host);

} // namespace keldora::message
