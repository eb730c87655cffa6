#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <string>

namespace keldora::imap {

/// Where an IMAP mailbox is and whose: its source's `config`. The password is in the secret store.
struct Login {
    std::string host;
    std::uint16_t port = 993; ///< One that speaks TLS from the first byte.
    std::string user;

    [[nodiscard]] static Result<Login> deserialize(const Json& stored);

    /// The user as an address, which tells this mailbox from all others.
    [[nodiscard]] std::string account() const;
    /// The provider's name for a well-known host, else the host.
    [[nodiscard]] std::string display_name() const;
};

void to_json(Json& json, const Login& login);

} // namespace keldora::imap
