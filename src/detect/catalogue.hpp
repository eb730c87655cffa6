#pragma once

/// The well-known services, from data/catalogue.json. Lookups answer null for an unknown one.

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::catalogue {

struct Service {
    std::string name;
    std::vector<std::string> domains; ///< Where its mail comes from, subdomains included.
    std::vector<int> trial_days;
    std::optional<std::string> cancel_url;
    /// Of its domains, those under which its customers have addresses and subdomains of their own, as
    /// "acme.zendesk.com" or a person's address at a mail service. Only its billing senders are named for it there.
    std::vector<std::string> customer_domains;
    /// Of its domains, those that carry other people's words: notifications, messages, shares. Only its billing
    /// senders are named for it there too.
    std::vector<std::string> shared_domains;
    /// Where its billing mail comes from, in lower case: whole addresses, or for a service whose domains carry
    /// nobody else's words, a domain of which every address is its own. Only these speak for its records; every other
    /// address of its domains is only a name.
    std::vector<std::string> billing;
    /// Its domains also carry other people's words: payments, invoices, calendars, forms, signatures, shares,
    /// webinars, boards, a marketplace, an app store or people's own addresses. Its billing is then whole addresses.
    bool platform = false;
    std::vector<std::string> aliases; ///< Other whole names that mean it, as "HBO Max".
    /// The catalogue's other services that it sells from its domains, as a company sells several products. Its mail
    /// speaks for the one that it names.
    std::vector<std::string> products;

    [[nodiscard]] static Result<Service> deserialize(const Json& json);

    /// Whether the address is one of its billing senders. An address in brackets may follow a name.
    [[nodiscard]] bool bills_from(std::string_view address) const;
};

[[nodiscard]] std::span<const Service> all();

/// By its whole name or an alias, in any case, which only the words of a plan may follow: "spotify premium family",
/// but not "box hill gym".
[[nodiscard]] const Service* find(std::string_view name);

[[nodiscard]] bool same_service(std::string_view a, std::string_view b);

/// The first one whose name stands in the text, spelled as it spells it.
[[nodiscard]] const Service* named_in(std::string_view text);

/// The same by name or alias, also in capitals: "NORTON 360 renewal". Many names are also words, so no other case.
[[nodiscard]] const Service* named_in_or_capitals(std::string_view text);

/// The service that the address is one of the own senders of. An address in brackets may follow a name.
[[nodiscard]] const Service* by_sender(std::string_view address);

/// Of the service and the products that it sells, the one whose name or alias stands first in the text, in any
/// case and on word boundaries. None when the text names none of them.
[[nodiscard]] const Service* product_named(const Service& seller, std::string_view text);

/// Of the services, the one whose name or alias stands first in the text, in any case and on word boundaries.
[[nodiscard]] const Service* first_named(std::span<const Service* const> services, std::string_view text);

/// The services that bill from this address, in catalogue order: one, or the several products of a company that
/// bills them all from one address.
[[nodiscard]] std::vector<const Service*> billed_by(std::string_view address);

/// Whether the host lies in a domain of a service whose domains also carry other people's words.
[[nodiscard]] bool is_platform(std::string_view host);

/// The domain of some service's customers that the host lies in: "zendesk.com" for "acme.zendesk.com" and for
/// "zendesk.com" itself. None for any other host.
[[nodiscard]] std::optional<std::string_view> customers_domain(std::string_view host);

/// Where to cancel: the stored page, else the catalogue's, else a web search.
[[nodiscard]] std::string cancel_link(std::string_view name, const std::optional<std::string>& stored);

} // namespace keldora::catalogue
