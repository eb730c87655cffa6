/// The first scan of an IMAP inbox on a server that numbers its mail anew at every session, against the same
/// scan on one that keeps its numbers.

#include "connectors/imap/imap.hpp"
#include "connectors/secrets.hpp"
#include "ratio.hpp"
#include "support/dovecot.hpp"
#include "support/mail.hpp"

#include <fmt/core.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace keldora::bench {
namespace {

const SystemClock clock;
const int trials = static_cast<int>(sized(2'000));

/// Trial mails over 85 days up to yesterday, each with a mail beside it that no word of a first scan finds.
void fill(test::Dovecot& server)
{
    const auto now = clock.utc_now();
    for (int i = 0; i < trials; ++i) {
        const auto arrived = now - Days{1} - std::chrono::seconds{std::int64_t{85} * 86'400 * (trials - i) / trials};
        const auto lunch = arrived + std::chrono::minutes{1};
        server.deliver(fmt::format("Message-ID: <trial-{}@shop.example>\n{}", i,
                                   test::raw_mail(fmt::format("Your trial {}", i), arrived)),
                       arrived);
        server.deliver(fmt::format("Message-ID: <lunch-{0}@shop.example>\n{1}", i,
                                   test::raw_mail(fmt::format("Lunch {}", i), lunch)),
                       lunch);
    }
}

/// Reads the inbox from the start until a fetch finds nothing, with `between` before every fetch but the first.
/// Throws unless each trial mail was read once, and no other mail.
void first_scan(std::uint16_t port, const std::filesystem::path& authority, const std::function<void()>& between)
{
    connectors::MemorySecrets secrets;
    if (!secrets.set("key", test::Dovecot::password, {}))
        throw std::logic_error{"the password was not kept"};
    imap::Imap source{{"localhost", port, "ada"}, "key", secrets, {clock, connectors::Trust{authority}}, 1};
    std::unordered_set<std::string> read;
    connectors::Cursor cursor;
    for (bool first = true;; first = false) {
        if (!first)
            between();
        const auto batch = source.fetch(cursor, Reach::trials);
        if (!batch)
            throw std::runtime_error{error_text(batch.error())};
        for (const auto& message : batch->messages)
            if (!read.insert(message.subject).second)
                throw std::logic_error{"a mail was read twice: " + message.subject};
        cursor = batch->cursor;
        if (!batch->more && batch->messages.empty())
            break;
    }
    if (read.size() != static_cast<std::size_t>(trials))
        throw std::logic_error{fmt::format("{} of {} trial mails were read", read.size(), trials)};
}

} // namespace
} // namespace keldora::bench

int main()
{
    using namespace keldora;
    using namespace keldora::bench;
    test::TestAuthority authority;
    test::Dovecot server{authority.issue()};
    fill(server);

    std::uint32_t validity = 100;
    const double renumbering = milliseconds(
        [&] { first_scan(server.port(), authority.file(), [&] { server.set_uid_validity(++validity); }); }, 3);
    const double keeping = milliseconds([&] { first_scan(server.port(), authority.file(), [] {}); }, 3);
    report({"First scan of 2,000 trial mails on a server that numbers its inbox anew at every session, against one "
            "that keeps its numbers",
            renumbering, keeping, "ms", 1.5});
}
