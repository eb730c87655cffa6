#pragma once

/// The well-known services, from data/catalogue.json. Lookups answer null for an unknown one.

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora {

struct Service {
    std::string name;
    std::vector<std::string> domains; ///< Where its mail comes from, subdomains included.
    std::vector<int> trial_days;
    std::optional<std::string> cancel_url;
    /// Of its domains, those under which its customers have addresses and subdomains of their own, as
    /// "acme.zendesk.com" or a person's address at a mail service. There only `own_senders` speak for it.
    std::vector<std::string> customer_domains;
    std::vector<std::string> own_senders; ///< Whole addresses in lower case.

    [[nodiscard]] static Result<Service> deserialize(const Json& json);

    /// Whether mail from that address is the service's own.
    [[nodiscard]] bool sends_from(std::string_view address) const;
};

namespace catalogue {

[[nodiscard]] std::span<const Service> all();

/// By name in any case, which further words may follow: "spotify premium family".
[[nodiscard]] const Service* find(std::string_view name);

[[nodiscard]] bool same_service(std::string_view a, std::string_view b);

/// The first one whose name stands in the text, spelled as it spells it.
[[nodiscard]] const Service* named_in(std::string_view text);

/// The service that the address is one of the own senders of. An address in brackets may follow a name.
[[nodiscard]] const Service* by_sender(std::string_view address);

/// The domain of some service's customers that the host lies in: "zendesk.com" for "acme.zendesk.com" and for
/// "zendesk.com" itself. None for any other host.
[[nodiscard]] std::optional<std::string_view> customers_domain(std::string_view host);

/// Where to cancel: the stored page, else the catalogue's, else a web search.
[[nodiscard]] std::string cancel_link(std::string_view name, const std::optional<std::string>& stored);

} // namespace catalogue
} // namespace keldora
