/*
 * Works out from a mail's sender, subject, text and links which service it comes from. The
 * functions share no state: domain_of cuts an address down to its domain, the list checks sort
 * domains with the catalogue's help, and sending_service looks the sender up there. service_name
 * and cancel_link both start from that lookup. When it finds nothing, service_name falls back step
 * by step on the sender's own name, the words of the mail and the domain, while cancel_link gives
 * up.
 */
#include "detect/sender.hpp"

#include "base/pattern.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "detect/authority.hpp"
#include "detect/brand.hpp"
#include "detect/catalogue.hpp"

#include <algorithm>

namespace keldora::extract {
namespace {

using pattern::Pattern;

// The colon must follow the prefix directly, save for spaces and a counter: "re[2]:" is a reply,
// "reminder:" is not.
constinit const Pattern REPLY_PREFIX{R"(^\s*(?:re|aw|antw|sv|res|rif|回复|回覆|答复|رد)\s*(?:\[\d+\])?\s*[:：])"};

// Besides orders, this takes subjects about a change of ownership and numbered editions such as
// "3rd edition".
constinit const Pattern PURCHASE_ORDER{
    R"(\bpurchase order\b|\brequisi(?:ção|tion)\b|\bnota de encomenda\b|\borden de compra\b|)"
    R"(\bbon de commande\b|\b(?:transfer|change) of ownership\b|\btransfer[êe]ncia d[ae] titularidade\b|)"
    R"(\b(?:cambio|transferencia) de titularidad\b|\bchangement de (?:titulaire|propriétaire)\b|)"
    R"(\binhaberwechsel\b|\b\d+(?:st|nd|rd|th|[ªº]|\.ª|ème|e) (?:edition|edição|edición|édition)\b)"};

// Two alternatives: a greeting or article at the start, and a run of role words or company forms
// at the end. The end run needs a space, comma, bar or hyphen before each word, so a name that is
// just "support" is left alone.
constinit const Pattern NAME_DECORATION{
    R"(^(?:the|team|hello from|hi from|\w+ (?:from|at|from the|da|de|von|bei|chez)) |(?:[ ,|)"
    R"(-]+(?:the )?(?:team|support|billing|accounts?|notifications?|no-?reply|customer (?:care|service|)"
    R"(success)|newsletter|equipa|equipe|equipo|renewals?|subscriptions?|memberships?|accounting|payments?|)"
    R"(receipts?|invoices?|assinaturas|subscrições|suscripciones|abonnements|kundenservice|kundendienst|)"
    R"(aboservice|service clients?|inc\.?|ltd\.?|gmbh|llc))+$)"};

// Matches the whole name only. The last alternative is empty, so a sender without a name counts as
// a role too, as does one whose name is an address.
constinit const Pattern ROLE_NAME{R"(^(?:no-?reply|support|billing|info|hello|team|accounts?|notifications?|.*@.*|)$)"};
constinit const Pattern CANCEL_WORDS{
    R"(cancel|subscription|billing|manage|membership|kuendig|abonnement|suscripcion|assinatura)"};

/// How far into a mail its service is named, when neither its sender nor its subject says.
constexpr std::size_t named_near_the_top = 600;

/// Decoration comes off one layer at a time, so a name of any length could take any time.
constexpr std::size_t longest_sender_name = 256;

// Repeats because taking one layer off can bare another: "hello from the acme team" becomes "the
// acme", then "acme". It stops once a pass changes nothing.
std::string undecorated(std::string_view sender_name)
{
    std::string name{text::first_characters(text::strip(text::trim(sender_name), "\""), longest_sender_name)};
    for (;;) {
        const std::string plainer{text::trim(NAME_DECORATION.remove_all(name))};
        // A name made of nothing but decoration keeps what the previous pass left, so the result
        // is not emptied by the last removal.
        if (plainer.empty() || plainer == name)
            return name;
        name = plainer;
    }
}

// Takes the label before the public ending: "news.acme.co.uk" loses "uk", then "co", and gives
// "Acme". Both size checks keep at least one label, so "co.uk" still gives "Co".
std::string name_from_domain(std::string_view domain)
{
    auto labels = text::split(domain, '.');
    if (labels.size() > 1)
        labels.pop_back();
    if (labels.size() > 1 && text::is_one_of(labels.back(), {"com", "org", "net", "co"}))
        labels.pop_back();
    const auto initial = text::first_characters(labels.back(), 1);
    return text::upper(initial).append(labels.back().substr(initial.size()));
}

// Accepts an https link when its host belongs to the service and the part after the host has a
// cancelling word. "cancel.acme.com/home" fails, since the word stands only in the host.
bool leads_to_cancelling(std::string_view link, const catalogue::Service& service)
{
    constexpr std::string_view scheme = "https://";
    if (!link.starts_with(scheme))
        return false;
    link.remove_prefix(scheme.size());
    const auto host = link.substr(0, link.find_first_of("/?#"));
    // User info, a port or a backslash can make the host that a browser opens differ from the text
    // compared here, so a host with one of these characters is refused outright.
    return host.find_first_of("@:\\") == std::string_view::npos &&
           std::ranges::any_of(service.domains, [&](const auto& domain) { return url::is_in_domain(host, domain); }) &&
           CANCEL_WORDS.matches(link.substr(host.size()));
}

/// Two colleagues share a domain; two customers of one mail provider do not, under any of its names.
bool is_free_mail_provider(std::string_view domain)
{
    // Only the first label is compared, which covers country domains without listing them:
    // "yahoo.co.jp" is looked up as "yahoo".
    return text::is_one_of(domain.substr(0, domain.find('.')),
                           {"gmail",  "googlemail", "outlook", "hotmail", "live",   "msn",      "yahoo",     "ymail",
                            "icloud", "me",         "mac",     "aol",     "gmx",    "web",      "t-online",  "freenet",
                            "proton", "protonmail", "pm",      "sapo",    "orange", "free",     "laposte",   "wanadoo",
                            "sfr",    "libero",     "bluewin", "mail",    "zoho",   "fastmail", "rediffmail"});
}

} // namespace

bool is_shared_sender(std::string_view domain)
{
    static constexpr std::string_view shared[] = {
        "sendgrid.net",        "amazonses.com",   "stripe.com",        "mailchimpapp.net", "mcsv.net",
        "rsgsv.net",           "list-manage.com", "mandrillapp.com",   "mailgun.org",      "mailgun.net",
        "mtasv.net",           "postmarkapp.com", "sparkpostmail.com", "sendinblue.com",   "brevosend.com",
        "freshdesk.com",       "helpscout.net",   "intercom-mail.com", "hubspotemail.net", "customeriomail.com",
        "exacttarget.com",     "mktomail.com",    "ccsend.com",        "mailerlite.com",   "beehiiv.com",
        "convertkit-mail.com", "createsend.com",  "klaviyomail.com",   "paddle.com",       "gumroad.com",
        "lemonsqueezy.com",    "patreon.com",     "ghost.io",          "zendesk.com",      "substack.com",
        "paypal.com",          "paypal.de",       "paypal.fr",         "paypal.es",        "paypal.co.uk",
        "paypal.com.br",       "google.com",      "fastspring.com",    "2checkout.com",    "chargebee.com",
        "recurly.com",         "docusign.net",    "hellosign.com",     "eventbrite.com",   "square.com",
        "squareup.com",        "wave.com",        "waveapps.com",      "invoice2go.com",   "zoho.eu"};
    return catalogue::customers_domain(domain) ||
           std::ranges::any_of(shared, [&](std::string_view listed) { return url::is_in_domain(domain, listed); });
}

// The result points into the catalogue, so callers must not free it. Subject and text are searched
// as one string, subject first; the line break keeps the last word of one from joining the first
// of the other.
const catalogue::Service* sending_service(const MailMessage& mail)
{
    const catalogue::Service* const seller = catalogue::by_sender(mail.from_address);
    if (!seller || seller->products.empty())
        return seller;
    const catalogue::Service* const named = catalogue::product_named(*seller, mail.subject + '\n' + mail.text);
    return named ? named : seller;
}

// The proof of origin is consulted only when the catalogue has no entry for the sender.
bool from_a_service(const detect::Reading& reading)
{
    return reading.sender || proof::proof_of_origin(reading.mail);
}

bool is_free_mail(std::string_view domain)
{
    // A service that gives its customers addresses on its own domain, as a mail service does.
    if (const auto customers = catalogue::customers_domain(domain); customers && customers->size() == domain.size())
        return true;
    // These count only in full: "free.fr" is free mail, "free.com" is not.
    static constexpr std::string_view whole[] = {
        "gmail.com",    "googlemail.com", "msn.com",     "ymail.com",      "rocketmail.com", "icloud.com",
        "me.com",       "mac.com",        "proton.me",   "protonmail.com", "protonmail.ch",  "pm.me",
        "hey.com",      "web.de",         "aol.com",     "aim.com",        "mail.com",       "email.com",
        "mail.ru",      "inbox.ru",       "list.ru",     "bk.ru",          "rambler.ru",     "t-online.de",
        "freenet.de",   "posteo.de",      "posteo.net",  "mailbox.org",    "fastmail.com",   "fastmail.fm",
        "tutanota.com", "tutanota.de",    "tuta.io",     "tuta.com",       "zoho.com",       "rediffmail.com",
        "qq.com",       "163.com",        "126.com",     "naver.com",      "seznam.cz",      "wp.pl",
        "o2.pl",        "libero.it",      "virgilio.it", "orange.fr",      "wanadoo.fr",     "free.fr",
        "laposte.net",  "sfr.fr",         "sapo.pt",     "bluewin.ch",     "ukr.net",        "disroot.org",
        "gmx.de",       "gmx.net",        "gmx.at",      "gmx.ch",         "gmx.com"};
    // Families that are free mail under every country's top level: "hotmail.co.uk", "yahoo.fr", "yandex.ru".
    static constexpr std::string_view families[] = {"hotmail", "outlook", "live", "yahoo", "gmx", "zohomail", "yandex"};
    const auto lowered = text::ascii_lower(domain);
    if (std::ranges::find(whole, lowered) != std::end(whole))
        return true;
    const auto dot = lowered.find('.');
    // The organisation check admits only a bare registered domain, so "yahoo.co.uk" passes by its
    // first label while a subdomain such as "outlook.acme.com" does not.
    return dot != std::string::npos && url::organisation_of(lowered) == lowered &&
           std::ranges::find(families, std::string_view{lowered}.substr(0, dot)) != std::end(families);
}

// Cuts at the last "@", since a quoted local part may hold one itself, and drops the ">" that
// closes a bracketed address.
std::string domain_of(std::string_view address)
{
    const auto at = address.rfind('@');
    return at == std::string_view::npos ? "" : text::lower(text::strip(text::trim(address.substr(at + 1)), ">"));
}

// Domains must be equal in full; a subdomain is not matched with its parent. The dot is required
// so that two addresses without "@", which both yield an empty domain, are not taken for
// colleagues. Both free-mail checks are needed: one goes by whole domains and families, the other
// by first label.
bool same_organisation(std::string_view a, std::string_view b)
{
    const auto domain = domain_of(a);
    return text::contains(domain, ".") && domain == domain_of(b) && !is_free_mail(domain) &&
           !is_free_mail_provider(domain);
}

// A mail without a known recipient is judged by its subject alone.
bool skip_message(const MailMessage& mail)
{
    const pattern::Text subject{mail.subject};
    return REPLY_PREFIX.matches(subject) || PURCHASE_ORDER.matches(subject) ||
           (mail.to && same_organisation(mail.from_address, *mail.to));
}

// The catalogue's answer for the sender comes first, because it does not depend on how the sender
// styles itself. Only then is the display name weighed against the domain.
std::string service_name(const MailMessage& mail)
{
    if (const auto* service = sending_service(mail))
        return service->name;
    const auto name = undecorated(mail.from_name);
    const auto domain = domain_of(mail.from_address);
    // A person's name or a role's is not the service; the one that the mail names is, whoever sent it.
    if (ROLE_NAME.matches(name) || !brand::stands_for_sender(name, domain)) {
        // The brand lookup goes before the plain search of the opening text; the first that finds
        // a service decides.
        if (const auto* named = brand::named(mail))
            return named->name;
        if (const auto* in_text = catalogue::named_in(text::first_characters(mail.text, named_near_the_top)))
            return in_text->name;
        // Anyone has an address at a free-mail provider, whose name is nobody's service.
        if (is_free_mail(domain))
            return ROLE_NAME.matches(name) ? mail.from_address.substr(0, mail.from_address.find('@')) : name;
        // Reached only for a domain that is not free mail, so its main label can stand for the
        // sender.
        return name_from_domain(domain);
    }
    // The display name fits the domain here. If the catalogue has a service by that name, its
    // spelling is used, otherwise the sender's.
    const auto* const calls_itself = catalogue::named_in_or_capitals(name);
    return calls_itself ? calls_itself->name : name;
}

// The catalogue's own address wins over links in the mail, which are read only when it has none.
// An unknown sender gets no link at all.
std::optional<std::string> cancel_link(const MailMessage& mail)
{
    const auto* const service = sending_service(mail);
    if (!service)
        return std::nullopt;
    if (service->cancel_url)
        return service->cancel_url;
    // The first link that qualifies is taken, in the mail's order.
    for (const auto& link : mail.links)
        if (leads_to_cancelling(link, *service))
            return link;
    return std::nullopt;
}

} // namespace keldora::extract
