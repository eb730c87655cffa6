#pragma once

/// The mail providers whose receiving servers we know: the names of their IMAP servers and of their users' domains,
/// the authserv-ids that they write on their `Authentication-Results`, and where among a mail's headers they write
/// them. A reader trusts only its own server's verdicts, and only where that server puts them.

#include <span>
#include <string_view>

namespace keldora::message {

/// How a receiving server lays out its verdicts.
enum class Shape {
    /// One header, on top of all that came with the mail.
    on_top,
    /// Several headers one after the other, the first on top of all that came with the mail. Anything else, or the
    /// header that closes the run, ends it.
    run,
    /// One header, which may stand anywhere, below the mail's own lines too, as a filter that adds it at the end
    /// writes it. Then only a mail that carries no other header of its ids can say which is the server's.
    alone,
};

struct Layout {
    Shape shape = Shape::on_top;
    /// For a run: the method of the header that the server writes last, as "spf"; empty when only another header
    /// ends its run. A header of its ids that follows it came with the mail.
    std::string_view closing;
    /// Where a server writes its verdicts below its own hop from outside: a pattern of the host that took the mail
    /// in, which the nearest `Received` above its verdicts names after "by". Empty when no hop is required.
    std::string_view under;

    bool operator==(const Layout&) const = default;
};

struct Provider {
    std::string_view name;
    std::span<const std::string_view> domains; ///< Of its users' addresses.
    std::span<const std::string_view> hosts;   ///< Of the IMAP and POP servers that it serves its users' mail from.
    /// Patterns of the authserv-ids that its receiving servers write; "" for a verdict that names none. None for a
    /// provider that writes no verdicts: then nothing proves where its users' mail came from.
    std::span<const std::string_view> ids;
    Layout layout;
};

/// Whether `name` (an authserv-id or host, any case) fits `pattern`, where "*" stands for any run of characters,
/// as "atlas*.yahoo.com" fits "atlas216.free.mail.bf1.yahoo.com".
[[nodiscard]] bool fits(std::string_view pattern, std::string_view name);

/// The provider whose IMAP or POP server `host` is, or none.
[[nodiscard]] const Provider* provider_of_host(std::string_view host);

/// The provider that keeps the mail of addresses of `domain`, or none.
[[nodiscard]] const Provider* provider_of_domain(std::string_view domain);

/// The provider of that name, as "Google", or none.
[[nodiscard]] const Provider* provider_named(std::string_view name);

/// Every provider that we know.
[[nodiscard]] std::span<const Provider> known_providers();

} // namespace keldora::message
