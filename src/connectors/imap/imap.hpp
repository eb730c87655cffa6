#pragma once

#include "connectors/imap/login.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/network.hpp"
#include "connectors/secrets.hpp"

namespace keldora::imap {

/// The most messages of an inbox that a cursor describes, besides those still to read: a message put back
/// among older ones than these is taken for one that has been there all along.
inline constexpr std::size_t most_held = 100'000;

/// The inbox of an IMAP account. A first run has the server search the old mail for likely words;
/// after that every new message is read. Each fetch has a connection of its own.
class Imap final : public connectors::MailSource {
public:
    /// The password is under `key` in `secrets`, which has to outlive the source. Only tests describe fewer
    /// messages than `imap::most_held`.
    Imap(imap::Login login, std::string key, connectors::Secrets& secrets, connectors::Network network, SourceId id,
         std::size_t held = imap::most_held)
        : connectors::MailSource{id},
          login_{std::move(login)},
          key_{std::move(key)},
          secrets_{secrets},
          network_{std::move(network)},
          most_held_{held}
    {}

private:
    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    imap::Login login_;
    std::string key_;
    connectors::Secrets& secrets_;
    connectors::Network network_;
    std::size_t most_held_;
};

/// Proves that the server accepts the password and lets the inbox be opened.
[[nodiscard]] connectors::SourceResult<> check_login(const Login& login, std::string_view password,
                                                     const connectors::Network& network, const std::stop_token& stop);

} // namespace keldora::imap
