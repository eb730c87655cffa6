/*
 * Finds the `Server` that takes an inbox's mail in, from a provider's name, the account's host,
 * its addresses or a learned id. The lookups that go by provider end in `server_of`, which copies
 * the table entry into a `Server` of its own. What the table doesn't know gives none instead of a
 * guess.
 */
#include "connectors/message/inbox.hpp"

#include "base/text.hpp"

namespace keldora::message {
namespace {

bool is_this_computer(std::string_view host)
{
    // Brackets and outer dots go first, so that "[::1]" is compared as "::1" and "LOCALHOST." as
    // "localhost".
    const auto name = text::ascii_lower(text::strip(text::trim(host), "[]."));
    return name == "localhost" || name == "::1" || name.starts_with("127.");
}

} // namespace

Server server_of(const Provider& provider)
{
    return {std::string{provider.name}, {provider.ids.begin(), provider.ids.end()}, provider.layout};
}

std::optional<Server> server_named(std::string_view provider)
{
    const auto* const found = provider_named(provider);
    return found ? std::optional{server_of(*found)} : std::nullopt;
}

Server server_writing(std::string id)
{
    // The name takes its copy first, since the return moves `id` away.
    auto name = id;
    return {std::move(name), {std::move(id)}, {.shape = Shape::run}};
}

std::optional<Server> server_of_addresses(std::span<const std::string> addresses)
{
    const Provider* shared = nullptr;
    for (const auto& address : addresses) {
        const auto at = address.rfind('@');
        // An address without "@" counts as one at an unknown provider, and a single such address
        // gives up the whole list.
        const auto* const provider = at == std::string::npos ? nullptr : provider_of_domain(address.substr(at + 1));
        // Mail of one provider's may lie beside mail of another's, and then no verdict can be told for whose.
        if (!provider || (shared && provider != shared))
            return std::nullopt;
        shared = provider;
    }
    return shared ? std::optional{server_of(*shared)} : std::nullopt;
}

std::optional<Server> server_of_host(std::string_view host, std::span<const std::string> addresses)
{
    if (is_this_computer(host))
        return server_of_addresses(addresses);
    const auto* const provider = provider_of_host(host);
    return provider ? std::optional{server_of(*provider)} : std::nullopt;
}

} // namespace keldora::message
