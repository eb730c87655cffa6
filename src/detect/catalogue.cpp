/*
 * Parses the embedded list of services once, on first use, and answers lookups by name, by sender
 * and by host from it. The service pointers handed out lead into that one list, which lives until
 * the program ends, so callers may keep them and compare them to tell services apart. Names are
 * matched in two ways: find() takes a whole name, while named_in() and its relatives search
 * running text. Senders are too: by_sender() says whose address it looks like, and the stricter
 * bills_from() whether it is a billing sender.
 */
#include "detect/catalogue.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "detect/embedded.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace keldora::catalogue {

// Fields read with read_if_present may be left out of an entry, which then keeps the defaults:
// empty lists, and no platform.
Result<Service> Service::deserialize(const Json& json)
{
    Service service;
    TRY(json::read(json, "name", service.name));
    TRY(json::read(json, "domains", service.domains));
    TRY(json::read(json, "trial_days", service.trial_days));
    TRY(json::read(json, "cancel_url", service.cancel_url));
    TRY(json::read_if_present(json, "customer_domains", service.customer_domains));
    TRY(json::read_if_present(json, "shared_domains", service.shared_domains));
    TRY(json::read_if_present(json, "billing", service.billing));
    TRY(json::read_if_present(json, "platform", service.platform));
    TRY(json::read_if_present(json, "aliases", service.aliases));
    TRY(json::read_if_present(json, "products", service.products));
    return service;
}

namespace {

std::string host_of(std::string_view address)
{
    // Without an "@", rfind gives npos and npos + 1 is 0, so the whole text is taken as the host.
    auto host = text::ascii_lower(address.substr(address.rfind('@') + 1));
    host.erase(host.find_last_not_of('>') + 1);
    return host;
}

/// "Sam <Sam@Example.org>" gives "sam@example.org".
std::string bare_address(std::string_view address)
{
    address = address.substr(0, address.find_last_not_of('>') + 1);
    // The last "<" opens the address, so one inside the display name does no harm.
    if (const auto opening = address.rfind('<'); opening != std::string_view::npos)
        address.remove_prefix(opening + 1);
    return text::ascii_lower(text::trim(address));
}

/// Whether an address on one of the service's domains is named for the service.
bool speaks_on(const Service& service, std::string_view domain, std::string_view address)
{
    const auto has = [](const auto& list, std::string_view item) {
        return std::ranges::find(list, item) != list.end();
    };
    // The domain here is the suffix that the index matched, not the full host: mail from
    // "acme.zendesk.com" is judged by the lists' entry for "zendesk.com".
    const bool others_write_there = has(service.customer_domains, domain) || has(service.shared_domains, domain);
    return !others_write_there || service.bills_from(address);
}

} // namespace

bool Service::bills_from(std::string_view address) const
{
    const auto bare = bare_address(address);
    // Needed because host_of() takes text without an "@" as a host, and a bare "example.com" would
    // then match a billing entry for that domain.
    if (!text::contains(bare, "@"))
        return false;
    const auto host = host_of(bare);
    // A domain stands for every address at it and under it: only a service whose domains carry nobody else's words
    // lists one, so that a new address of its own still speaks for it.
    return std::ranges::any_of(billing, [&](const std::string& sender) {
        return text::contains(sender, "@") ? sender == bare : url::is_in_domain(host, sender);
    });
}

namespace {

// Also stands for "nothing found yet" in the searches below: as the largest value, it is greater
// than any real position.
constexpr auto npos = std::string_view::npos;

/// Every scanned mail is looked up by its sender, and every stored record by its name.
struct Catalogue {
    using Index = std::map<std::string, const Service*, std::less<>>;

    Catalogue() : services{json::parse_as<std::vector<Service>>(detect::embedded::catalogue()).value()}
    {
        // A name or domain listed twice goes to the later entry. Names are lowered here but
        // domains are stored as written, so the data has to give those in lower case for a lookup
        // to find them.
        for (const Service& service : services) {
            by_name[text::lower(service.name)] = &service;
            for (const auto& alias : service.aliases)
                by_name[text::lower(alias)] = &service;
            for (const auto& domain : service.domains)
                by_domain[domain] = &service;
            customer_domains.insert(service.customer_domains.begin(), service.customer_domains.end());
        }
    }

    // The indexes point at these elements, so the vector must not grow or be replaced once they
    // are built.
    std::vector<Service> services;
    Index by_name;
    Index by_domain;
    std::set<std::string, std::less<>> customer_domains;
};

const Catalogue& loaded()
{
    // The language builds a local static once, even when several threads arrive together; after
    // that it is only read.
    static const Catalogue catalogue;
    return catalogue;
}

// The key has to be in lower case already.
const Service* look_up(const Catalogue::Index& index, std::string_view key)
{
    const auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

// The first place where the name has no letter or digit on either side, in exact case. In "dropbox
// box", "box" at 4 is passed over because of the "p" before it, and 8 is returned.
std::size_t position_as_word(std::string_view text, std::string_view name)
{
    for (auto at = text.find(name); at != npos; at = text.find(name, at + 1)) {
        auto before = at;
        auto after = at + name.size();
        if ((before == 0 || !text::is_alphanumeric(text::previous_character(text, before))) &&
            (after == text.size() || !text::is_alphanumeric(text::next_character(text, after))))
            return at;
    }
    return npos;
}

/// Whether the words after a service's name only say which of its plans: "Spotify Premium Family" is Spotify's,
/// while "Box Hill Gym" is a gym's own name that merely begins like a service's.
bool names_a_plan(std::string_view rest)
{
    // An empty rest names no other thing and passes. The rest begins with the space after the
    // name, so empty pieces are skipped.
    for (const auto word : text::split(rest, ' '))
        if (!word.empty() &&
            !text::is_one_of(word, {"premium",  "family",     "plus",    "pro",        "professional", "standard",
                                    "basic",    "individual", "duo",     "student",    "team",         "teams",
                                    "business", "personal",   "starter", "essentials", "advanced",     "ultimate",
                                    "deluxe",   "lite",       "plan",    "membership", "subscription", "annual",
                                    "yearly",   "monthly",    "trial",   "with",       "ads",          "ad-free",
                                    "extra",    "member",     "hd",      "4k",         "uhd"}))
            return false;
    return true;
}

} // namespace

std::span<const Service> all()
{
    return loaded().services;
}

const Service* find(std::string_view name)
{
    const auto lowered = text::lower(name);
    // Drops words from the end until a name is known: "spotify premium family", "spotify premium",
    // "spotify", with " premium family" left to check. The longest known name decides; if other
    // words than a plan's follow it, no shorter one is tried.
    for (std::string_view words = lowered;; words = words.substr(0, words.rfind(' '))) {
        if (const auto* service = look_up(loaded().by_name, words))
            return names_a_plan(std::string_view{lowered}.substr(words.size())) ? service : nullptr;
        // Has to come before the next step: with no space left, substr would return the same text
        // and the loop would never end.
        if (words.rfind(' ') == npos)
            return nullptr;
    }
}

bool same_service(std::string_view a, std::string_view b)
{
    // Lets two records of a service outside the catalogue match by name.
    if (text::lower(a) == text::lower(b))
        return true;
    const auto* const service = find(a);
    // Two unknown names both give null, which must not count as the same service.
    return service && service == find(b);
}

const Service* named_in(std::string_view text)
{
    const Service* first = nullptr;
    auto first_at = npos;
    for (const Service& service : all()) {
        const auto at = position_as_word(text, service.name);
        // Of two names that start at the same place the longer wins, as "Acme Music" over "Acme".
        // Testing first keeps names that are not found, all at npos, out of that comparison.
        if (at < first_at || (first && at == first_at && service.name.size() > first->name.size())) {
            first = &service;
            first_at = at;
        }
    }
    return first;
}

const Service* named_in_or_capitals(std::string_view text)
{
    const Service* first = nullptr;
    auto first_at = npos;
    // The length of the matched name or alias, which may differ from that of the service's own
    // name.
    std::size_t first_size = 0;
    const auto consider = [&](const Service& service, std::string_view name) {
        for (const auto& spelling : {std::string{name}, text::upper(name)})
            if (const auto at = position_as_word(text, spelling);
                at < first_at || (at != npos && at == first_at && name.size() > first_size)) {
                first = &service;
                first_at = at;
                first_size = name.size();
            }
    };
    for (const Service& service : all()) {
        consider(service, service.name);
        for (const auto& alias : service.aliases)
            consider(service, alias);
    }
    return first;
}

const Service* by_sender(std::string_view address)
{
    const auto host = host_of(address);
    // Drops labels from the left: "mail.example.com", "example.com", "com". A domain that is known
    // but does not speak for its service does not end the search; its parent is tried next.
    for (std::string_view domain = host;; domain.remove_prefix(domain.find('.') + 1)) {
        if (const auto* service = look_up(loaded().by_domain, domain); service && speaks_on(*service, domain, address))
            return service;
        if (domain.find('.') == npos)
            return nullptr;
    }
}

const Service* product_named(const Service& seller, std::string_view text)
{
    // The seller stands first, so it wins where a product's name starts at the same place.
    std::vector<const Service*> offered{&seller};
    for (const auto& product : seller.products)
        if (const auto* service = look_up(loaded().by_name, text::lower(product)))
            offered.push_back(service);
    return first_named(offered, text);
}

const Service* first_named(std::span<const Service* const> offered, std::string_view text)
{
    const auto lowered = text::lower(text);
    const Service* first = nullptr;
    auto first_at = npos;
    for (const Service* service : offered) {
        std::vector<std::string_view> names{service->name};
        names.insert(names.end(), service->aliases.begin(), service->aliases.end());
        // Only a strictly earlier position replaces the find, so on a tie the service listed first
        // stays, whatever the length of its name.
        for (const auto name : names)
            if (const auto at = position_as_word(lowered, text::lower(name)); at < first_at) {
                first = service;
                first_at = at;
            }
    }
    return first;
}

std::vector<const Service*> billed_by(std::string_view address)
{
    std::vector<const Service*> services;
    // Each service is tested, since a billing entry may be a whole address or a domain, and one
    // address may serve several.
    for (const Service& service : all())
        if (service.bills_from(address))
            services.push_back(&service);
    return services;
}

bool is_platform(std::string_view host)
{
    return std::ranges::any_of(all(), [&](const Service& service) {
        return service.platform && std::ranges::any_of(service.domains, [&](const std::string& domain) {
                   return url::is_in_domain(text::ascii_lower(host), domain);
               });
    });
}

std::optional<std::string_view> customers_domain(std::string_view host)
{
    const auto lowered = text::ascii_lower(host);
    const auto& known = loaded().customer_domains;
    for (std::string_view domain = lowered;; domain.remove_prefix(domain.find('.') + 1)) {
        // Returns a view of the catalogue's own string; one of the local copy would dangle.
        if (const auto found = known.find(domain); found != known.end())
            return *found;
        if (domain.find('.') == npos)
            return std::nullopt;
    }
}

std::string cancel_link(std::string_view name, const std::optional<std::string>& stored)
{
    if (stored && stored->starts_with("https://"))
        return *stored;
    if (const auto* service = find(name); service && service->cancel_url)
        return *service->cancel_url;
    return "https://duckduckgo.com/?q=" + url::form_encode(fmt::format("cancel {} subscription", name));
}

} // namespace keldora::catalogue
