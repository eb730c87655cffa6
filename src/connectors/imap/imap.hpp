#pragma once

#include "connectors/imap/login.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/network.hpp"
#include "connectors/secrets.hpp"

namespace keldora {
namespace imap {

/// The most messages of an inbox that a cursor describes, besides those still to read: a message put back
/// among older ones than these is taken for one that has been there all along.
inline constexpr std::size_t most_held = 100'000;

} // namespace imap

/// The inbox of an IMAP account. A first run has the server search the old mail for likely words;
/// after that every new message is read. Each fetch has a connection of its own.
class Imap final : public MailSource {
public:
    /// The password is under `key` in `secrets`, which has to outlive the source. Only tests describe fewer
    /// messages than `imap::most_held`.
    Imap(imap::Login login, std::string key, Secrets& secrets, Network network, SourceId id,
         std::size_t most_held = imap::most_held)
        : MailSource{id},
          login_{std::move(login)},
          key_{std::move(key)},
          secrets_{secrets},
          network_{std::move(network)},
          most_held_{most_held}
    {}

private:
    SourceResult<Batch> read_batch(const Cursor& cursor, Reach reach, const std::stop_token& stop) override;

    imap::Login login_;
    std::string key_;
    Secrets& secrets_;
    Network network_;
    std::size_t most_held_;
};

namespace imap {

/// Proves that the server accepts the password and lets the inbox be opened.
[[nodiscard]] SourceResult<> check_login(const Login& login, std::string_view password, const Network& network,
                                         const std::stop_token& stop);

} // namespace imap
} // namespace keldora
