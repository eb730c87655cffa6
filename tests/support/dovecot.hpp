#pragma once

#include "base/process.hpp"
#include "support/test_authority.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace keldora::test {

/// A real IMAP server on loopback, over TLS. Every user name opens the same inbox.
class Dovecot {
public:
    /// With a quote and a backslash, which have to be escaped on the way.
    static constexpr auto password = R"(s3cret"imap\pass)";

    explicit Dovecot(const Certificate& certificate);
    ~Dovecot();

    [[nodiscard]] std::uint16_t port() const { return port_; }

    void deliver(std::string_view raw, UtcMoment arrived);
    /// Numbers the inbox anew, as a server does that has been restored from a backup.
    void set_uid_validity(std::uint32_t validity);
    /// Loses the file that keeps the inbox's numbers, so that the next session numbers it anew.
    void forget_uids();
    [[nodiscard]] bool has_seen_mail() const;

private:
    ScratchFolder folder_;
    std::uint16_t port_;
    int delivered_ = 0;
    std::optional<process::Child> server_;
};

} // namespace keldora::test
