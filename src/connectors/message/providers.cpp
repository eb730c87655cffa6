/*
 * Holds a fixed table of mail providers and finds entries in it by server host, by mail domain or
 * by name. An entry ties a provider's domains and hosts to the names its receiving servers give
 * themselves and to the layout of their verdicts. The host and domain searches first bring the
 * name they are asked for to a plain lower-case form, while the search by name takes it as it is.
 * What they return points into the table, which is constant and lasts as long as the program, or
 * is null. `fits` offers the same wildcard matching for a single pattern.
 */
#include "connectors/message/providers.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

using Names = std::string_view[];

// Each list is its own array, so that the table below can hold spans of them.
constexpr Names google_domains = {"gmail.com", "googlemail.com"};
// Hosts are matched as patterns, so an entry may hold a "*". Only the name asked for is lowered
// before the comparison, so entries must be written in lower case and without outer dots.
constexpr Names google_hosts = {"imap.gmail.com", "imap.googlemail.com", "pop.gmail.com", "pop.googlemail.com"};
constexpr Names google_ids = {"mx.google.com"};

// Domains are compared whole, without wildcards, so each country's domain needs an entry of its
// own: "outlook.de" is found, but "mail.outlook.de" is not.
constexpr Names microsoft_domains = {"outlook.com",     "hotmail.com", "live.com",   "msn.com",    "passport.com",
                                     "windowslive.com", "outlook.de",  "outlook.fr", "outlook.es", "outlook.it",
                                     "hotmail.co.uk",   "hotmail.de",  "hotmail.fr", "hotmail.es", "hotmail.it",
                                     "live.co.uk",      "live.de",     "live.fr",    "live.nl",    "live.it"};
constexpr Names microsoft_hosts = {"outlook.office365.com", "outlook.office.com", "imap-mail.outlook.com",
                                   "pop-mail.outlook.com",  "outlook.live.com",   "pop3.live.com"};
constexpr Names microsoft_ids = {""};

constexpr Names yahoo_domains = {"yahoo.com",    "yahoo.co.uk", "yahoo.de",  "yahoo.fr",
                                 "yahoo.es",     "yahoo.it",    "yahoo.ca",  "yahoo.com.au",
                                 "yahoo.com.br", "yahoo.in",    "ymail.com", "rocketmail.com"};
constexpr Names yahoo_hosts = {"imap.mail.yahoo.com", "pop.mail.yahoo.com", "export.imap.mail.yahoo.com"};
/// Yahoo's receiving servers, AOL's among them, name themselves: "atlas216.free.mail.bf1.yahoo.com".
constexpr Names yahoo_ids = {"atlas*.yahoo.com"};

// AOL has no list of ids here: its table entry takes `yahoo_ids`, so a change to that list affects
// both providers.
constexpr Names aol_domains = {"aol.com", "aim.com", "aol.co.uk", "aol.de", "aol.fr", "verizon.net"};
constexpr Names aol_hosts = {"imap.aol.com", "export.imap.aol.com", "pop.aol.com"};

constexpr Names icloud_domains = {"icloud.com", "me.com", "mac.com"};
// The second pattern takes names such as "p42-imap.mail.me.com". It doesn't cover
// "imap.mail.me.com", which lacks the "p" and the hyphen and so is listed by itself.
constexpr Names icloud_hosts = {"imap.mail.me.com", "p*-imap.mail.me.com"};
/// A check each, written below the hop that took the mail in, in this order.
constexpr Names icloud_ids = {"bimi.icloud.com", "dmarc.icloud.com", "dkim-verifier.icloud.com", "spf.icloud.com"};

constexpr Names fastmail_domains = {"fastmail.com", "fastmail.fm",         "fastmail.net", "fastmail.org",
                                    "fastmail.us",  "fastmail.co.uk",      "fastmail.de",  "fastmail.se",
                                    "fastmail.in",  "fastmail.jp",         "fastmail.mx",  "fastmail.tw",
                                    "fastmail.cn",  "messagingengine.com", "sent.com"};
constexpr Names fastmail_hosts = {"imap.fastmail.com", "imap.messagingengine.com", "mail.messagingengine.com"};
// A star may also stand for nothing: "mx.messagingengine.com" fits as well as
// "mx3.messagingengine.com".
constexpr Names fastmail_ids = {"mx*.messagingengine.com"};

constexpr Names proton_domains = {"proton.me", "protonmail.com", "protonmail.ch", "pm.me"};
constexpr Names proton_ids = {"mail.protonmail.ch"};

constexpr Names zoho_domains = {"zohomail.com", "zohomail.eu", "zohomail.in", "zohomail.com.au",
                                "zoho.com",     "zoho.eu",     "zoho.in"};
constexpr Names zoho_hosts = {"imap.zoho.com",    "imap.zoho.eu",    "imap.zoho.in",    "imap.zoho.com.au",
                              "imappro.zoho.com", "imappro.zoho.eu", "imappro.zoho.in", "pop.zoho.com"};
constexpr Names zoho_ids = {"mx.zohomail.com", "mx.zohomail.eu", "mx.zohomail.in", "mx.zohomail.com.au"};

constexpr Names gmx_domains = {"gmx.de", "gmx.net",   "gmx.at", "gmx.ch", "gmx.com",
                               "gmx.fr", "gmx.co.uk", "gmx.es", "gmx.us"};
constexpr Names gmx_hosts = {"imap.gmx.net", "imap.gmx.com", "imap.gmx.de", "pop.gmx.net", "pop.gmx.com"};
/// A header for each signature it checked.
constexpr Names gmx_ids = {"gmx.net", "gmx.com"};

constexpr Names webde_domains = {"web.de"};
constexpr Names webde_hosts = {"imap.web.de", "pop3.web.de"};
constexpr Names webde_ids = {"web.de"};

constexpr Names posteo_domains = {"posteo.de",  "posteo.net", "posteo.at", "posteo.ch", "posteo.eu",
                                  "posteo.org", "posteo.be",  "posteo.uk", "posteo.us", "posteo.com"};
// The bare domain is a server's host name as well, so "posteo.de" is found by host and by domain.
constexpr Names posteo_hosts = {"posteo.de", "imap.posteo.de"};
constexpr Names posteo_ids = {"posteo.de"};

constexpr Names mailde_domains = {"mail.de"};
constexpr Names mailde_hosts = {"imap.mail.de", "pop.mail.de"};
constexpr Names mailde_ids = {"mxpostfix*.mail.de"};

constexpr Names infomaniak_domains = {"ik.me", "ikmail.com", "etik.com"};
constexpr Names infomaniak_hosts = {"mail.infomaniak.com"};
constexpr Names infomaniak_ids = {"mx.infomaniak.com"};

constexpr Names riseup_domains = {"riseup.net"};
constexpr Names riseup_hosts = {"mail.riseup.net", "imap.riseup.net"};
constexpr Names riseup_ids = {"mx*.riseup.net"};

constexpr Names disroot_domains = {"disroot.org"};
constexpr Names disroot_hosts = {"disroot.org", "mail.disroot.org"};
constexpr Names disroot_ids = {"disroot.org"};

constexpr Names mailru_domains = {"mail.ru", "inbox.ru", "list.ru", "bk.ru", "internet.ru"};
constexpr Names mailru_hosts = {"imap.mail.ru", "pop.mail.ru"};
constexpr Names mailru_ids = {"mxs.mail.ru"};

constexpr Names yandex_domains = {"yandex.ru", "yandex.com", "ya.ru",   "yandex.by",
                                  "yandex.kz", "yandex.ua",  "narod.ru"};
constexpr Names yandex_hosts = {"imap.yandex.ru", "imap.yandex.com", "imap.ya.ru", "pop.yandex.ru"};
/// Its receiving servers are named for their nodes: "vla5-30ef2e2d46cd.qloud-c.yandex.net".
constexpr Names yandex_ids = {"*.qloud-c.yandex.net"};

constexpr Names ecloud_domains = {"e.email", "murena.io"};
constexpr Names ecloud_hosts = {"mail.ecloud.global", "mail.murena.io"};
constexpr Names ecloud_ids = {"mail*.ecloud.global"};

constexpr Names buzon_domains = {"buzon.uy"};
constexpr Names buzon_hosts = {"mail.buzon.uy"};
constexpr Names buzon_ids = {"mail.buzon.uy"};

constexpr Names testrun_domains = {"testrun.org"};
constexpr Names testrun_hosts = {"testrun.org"};
constexpr Names testrun_ids = {"testrun.org"};

constexpr Names mailo_domains = {"mailo.com", "net-c.com", "net-c.fr", "netcourrier.com"};
constexpr Names mailo_hosts = {"mail.mailo.com"};

constexpr Names nauta_domains = {"nauta.cu"};
constexpr Names nauta_hosts = {"imap.nauta.cu"};

constexpr Names blinzeln_domains = {"delta.blinzeln.de"};
constexpr Names blinzeln_hosts = {"delta.blinzeln.de"};

// C++ has no arrays of length zero, so an entry without hosts or ids gets this empty span.
// Searches pass over it: Proton, whose hosts are `none`, can be found by domain or by name, but
// never by host.
constexpr std::span<const std::string_view> none{};

// Layouts that several entries share. This one leaves every member at its default.
constexpr Layout on_top{};
// Names no closing check; entries whose run has one spell out their layout in the table.
constexpr Layout run{.shape = Shape::run};

/// Where a provider's mail shows a layout that is not the usual one verdict on top, its entry says what it is.
constexpr Provider providers[] = {
    {"Google", google_domains, google_hosts, google_ids, on_top},
    {"Microsoft", microsoft_domains, microsoft_hosts, microsoft_ids, on_top},
    {"Yahoo", yahoo_domains, yahoo_hosts, yahoo_ids, on_top},
    {"AOL", aol_domains, aol_hosts, yahoo_ids, on_top},
    {"iCloud", icloud_domains, icloud_hosts, icloud_ids, {.shape = Shape::run, .closing = "spf"}},
    // Its last header holds DKIM, DMARC, iprev and SPF together.
    {"Fastmail", fastmail_domains, fastmail_hosts, fastmail_ids, {.shape = Shape::run, .closing = "spf"}},
    // Its mail comes through its Bridge on this computer, so only its users' domains name it. It writes a header a
    // check, the ARC check last, under the hop of its "mailin" servers.
    {"Proton",
     proton_domains,
     none,
     proton_ids,
     {.shape = Shape::run, .closing = "arc", .under = "mailin*.protonmail.ch"}},
    {"Zoho", zoho_domains, zoho_hosts, zoho_ids, on_top},
    {"GMX", gmx_domains, gmx_hosts, gmx_ids, run},
    {"web.de", webde_domains, webde_hosts, webde_ids, run},
    // DMARC, SPF and DKIM, one header each; without a signature, no DKIM header.
    {"Posteo", posteo_domains, posteo_hosts, posteo_ids, {.shape = Shape::run, .closing = "dkim"}},
    {"mail.de", mailde_domains, mailde_hosts, mailde_ids, on_top},
    // DMARC and DKIM on top; its SPF header comes at the very end, and proves nothing here.
    {"Infomaniak", infomaniak_domains, infomaniak_hosts, infomaniak_ids, {.shape = Shape::run, .closing = "dkim"}},
    {"Riseup", riseup_domains, riseup_hosts, riseup_ids, on_top},
    {"Disroot", disroot_domains, disroot_hosts, disroot_ids, on_top},
    {"Mail.ru", mailru_domains, mailru_hosts, mailru_ids, {.shape = Shape::alone}},
    {"Yandex", yandex_domains, yandex_hosts, yandex_ids, on_top},
    {"e.email", ecloud_domains, ecloud_hosts, ecloud_ids, {.shape = Shape::alone}},
    {"Buzon", buzon_domains, buzon_hosts, buzon_ids, on_top},
    {"testrun.org", testrun_domains, testrun_hosts, testrun_ids, on_top},
    // Their mail carries no verdicts of their own.
    {"Mailo", mailo_domains, mailo_hosts, none, on_top},
    {"Nauta", nauta_domains, nauta_hosts, none, on_top},
    {"blinzeln.de", blinzeln_domains, blinzeln_hosts, none, on_top},
};

// Whether the whole of `name` fits `pattern`, where a "*" stands for any run of characters, dots
// included. Both must be in lower case already. It calls itself for what follows a star, so a
// pattern may hold several, though each further star multiplies the attempts.
bool fits_lower(std::string_view pattern, std::string_view name)
{
    const auto star = pattern.find('*');
    if (star == std::string_view::npos)
        return pattern == name;
    // Once this holds, `name` has at least `star` characters, so the first `substr` below starts
    // within it and can't throw.
    if (!name.starts_with(pattern.substr(0, star)))
        return false;
    const auto rest = pattern.substr(star + 1);
    // Tries every place where the star's run could end. With "mx*.riseup.net" and "mx1.riseup.net"
    // the star is at 2: there "1.riseup.net" is left, which doesn't fit ".riseup.net", but at 3
    // the two are equal. The last round, at the name's very end, is needed for a pattern that ends
    // in a star, whose empty rest fits only an empty remainder.
    for (auto at = star; at <= name.size(); ++at)
        if (fits_lower(rest, name.substr(at)))
            return true;
    return false;
}

// Turns " IMAP.Gmail.com. " into "imap.gmail.com", as host names ignore case and may be written
// with a closing dot. Trimming comes first, since a space after that dot would keep it from being
// stripped.
std::string plain_name(std::string_view name)
{
    return text::ascii_lower(text::strip(text::trim(name), "."));
}

} // namespace

// Only `name` is brought to its plain form. `pattern` is used as given, so one with a capital
// letter fits nothing.
bool fits(std::string_view pattern, std::string_view name)
{
    return fits_lower(pattern, plain_name(name));
}

// Tries the entries in the table's order and returns the first with a fitting host, so a broad
// pattern in an early entry would hide later ones. Null when no entry fits.
const Provider* provider_of_host(std::string_view host)
{
    // Worked out once, ahead of the search, because it is compared with the patterns of many
    // entries.
    const auto name = plain_name(host);
    const auto* const found = std::ranges::find_if(providers, [&](const Provider& provider) {
        return std::ranges::any_of(provider.hosts, [&](std::string_view pattern) { return fits_lower(pattern, name); });
    });
    // Searching an array gives a plain pointer, which is one past the last entry when nothing was
    // found. That must not be dereferenced, so callers get null instead.
    return found == std::end(providers) ? nullptr : found;
}

const Provider* provider_of_domain(std::string_view domain)
{
    const auto name = plain_name(domain);
    const auto* const found = std::ranges::find_if(providers, [&](const Provider& provider) {
        return std::ranges::find(provider.domains, name) != provider.domains.end();
    });
    return found == std::end(providers) ? nullptr : found;
}

// Nothing is lowered or trimmed here: "GMX" is found, "gmx" gives null. The names in the table
// therefore serve as keys, and changing one breaks callers that look it up by its old spelling. Of
// two entries with the same name, only the first could be reached.
const Provider* provider_named(std::string_view name)
{
    const auto* const found = std::ranges::find(providers, name, &Provider::name);
    return found == std::end(providers) ? nullptr : found;
}

// Gives a view of the table itself, not a copy, with the entries in the order in which the
// searches try them.
std::span<const Provider> known_providers()
{
    return providers;
}

} // namespace keldora::message
