#pragma once

#include "base/calendar.hpp"
#include "support/local_server.hpp"
#include "support/scratch.hpp"
#include "support/test_authority.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::test {

/// What one session of the server has sent about the messages of the inbox.
struct Served {
    int described = 0; ///< FETCH answers, whatever they hold.
    int bodies = 0;    ///< Of those, the answers that hold a message's text.
    std::vector<std::string> commands;
};

/// Courier's IMAP server on loopback, over TLS, reading one maildir. Unlike Dovecot it keeps no numbers
/// of its own for a client that only looks, so that every session numbers the inbox anew. TLS and LOGIN
/// are done here, with the password of `Dovecot`; everything after that is Courier's.
class Courier {
public:
    /// Throws when the program is missing, which `./dev test` unpacks.
    explicit Courier(const Certificate& certificate);

    [[nodiscard]] std::uint16_t port() const { return server_.port(); }

    /// New mail is numbered in the order of the files' names, and its INTERNALDATE is the file's time.
    /// Gives the file's name.
    std::string deliver(std::string_view raw, UtcMoment arrived);
    /// Moves a file that `deliver` named out of the inbox, as a user who deletes it does.
    void take_out(const std::string& name);
    /// Puts it back under the same name and with the same time, as a restore from a backup does.
    void put_back(const std::string& name);
    /// From now on the numbers stay, as they do once a client that may change the inbox has opened it.
    void keep_numbers();

    /// Of every session, in the order of their ends, once those under way have ended.
    [[nodiscard]] std::vector<Served> served() const;

private:
    void serve(Peer& peer);

    ScratchFolder folder_;
    int delivered_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::chrono::sys_seconds last_second_{};
    int under_way_ = 0;
    std::vector<Served> served_;
    LocalServer server_;
};

} // namespace keldora::test
