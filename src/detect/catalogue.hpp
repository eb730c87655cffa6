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

    [[nodiscard]] static Result<Service> deserialize(const Json& json);
};

namespace catalogue {

[[nodiscard]] std::span<const Service> all();

/// By name in any case, which further words may follow: "spotify premium family".
[[nodiscard]] const Service* find(std::string_view name);

[[nodiscard]] bool same_service(std::string_view a, std::string_view b);

/// The first one whose name stands in the text, spelled as it spells it.
[[nodiscard]] const Service* named_in(std::string_view text);

[[nodiscard]] const Service* by_sender(std::string_view address);

/// Where to cancel: the stored page, else the catalogue's, else a web search.
[[nodiscard]] std::string cancel_link(std::string_view name, const std::optional<std::string>& stored);

} // namespace catalogue
} // namespace keldora
