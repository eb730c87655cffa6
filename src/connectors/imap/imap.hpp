#pragma once

#include "connectors/imap/login.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/network.hpp"
#include "connectors/secrets.hpp"

namespace keldora {

/// The inbox of an IMAP account. A first run has the server search the old mail for likely words;
/// after that every new message is read. Each fetch has a connection of its own.
class Imap final : public MailSource {
public:
    /// The password is under `key` in `secrets`, which has to outlive the source.
    Imap(imap::Login login, std::string key, Secrets& secrets, Network network, SourceId id)
        : MailSource{id},
          login_{std::move(login)},
          key_{std::move(key)},
          secrets_{secrets},
          network_{std::move(network)}
    {}

private:
    SourceResult<Batch> read_batch(const Cursor& cursor, Reach reach, const std::stop_token& stop) override;

    imap::Login login_;
    std::string key_;
    Secrets& secrets_;
    Network network_;
};

namespace imap {

/// Proves that the server accepts the password and lets the inbox be opened.
[[nodiscard]] SourceResult<> check_login(const Login& login, std::string_view password, const Network& network,
                                         const std::stop_token& stop);

} // namespace imap
} // namespace keldora
