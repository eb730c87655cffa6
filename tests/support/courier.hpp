#pragma once

#include "base/calendar.hpp"
#include "support/local_server.hpp"
#include "support/scratch.hpp"
#include "support/test_authority.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace keldora::test {

/// Courier's IMAP server on loopback, over TLS, reading one maildir. Unlike Dovecot it keeps no numbers
/// of its own for a client that only looks, so that every session numbers the inbox anew. TLS and LOGIN
/// are done here, with the password of `Dovecot`; everything after that is Courier's.
class Courier {
public:
    /// Throws when the program is missing, which `./dev test` unpacks.
    explicit Courier(const Certificate& certificate);

    [[nodiscard]] std::uint16_t port() const { return server_.port(); }

    /// New mail is numbered in the order of the files' names, and its INTERNALDATE is the file's time.
    void deliver(std::string_view raw, UtcMoment arrived);

private:
    void serve(Peer& peer);

    ScratchFolder folder_;
    int delivered_ = 0;
    std::mutex mutex_;
    std::chrono::sys_seconds last_second_{};
    LocalServer server_;
};

} // namespace keldora::test
