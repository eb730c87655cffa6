#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "connectors/imap/login.hpp"

#include <optional>
#include <stop_token>
#include <string>

namespace keldora::app {

class App;

/// An IMAP mailbox as the user has typed it.
struct ImapLogin {
    imap::Login login;
    std::string password;

    [[nodiscard]] static Result<ImapLogin> deserialize(const Json& json);
};

/// Makes sure that a mailbox of that kind can be read, which may take a sign-in of minutes, stores it
/// with its secret and starts its scan. One that is connected already is renewed, and reads on.
[[nodiscard]] Result<> add_source(App& app, const std::string& kind, const std::optional<ImapLogin>& imap,
                                  const std::stop_token& stop);

} // namespace keldora::app
