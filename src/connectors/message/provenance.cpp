#include "connectors/message/provenance.hpp"

#include "connectors/message/mime.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/message/sender.hpp"
#include "connectors/message/verdicts.hpp"

namespace keldora::message {
namespace {

std::vector<std::string> addresses_in(const Headers& headers, std::initializer_list<const char*> names)
{
    std::vector<std::string> found;
    for (const auto* const name : names)
        for (const auto value : headers.all(name))
            for (auto& address : mime::addresses(value))
                found.push_back(std::move(address));
    return found;
}

bool is_for_owner(const Headers& headers, const Inbox& inbox)
{
    if (inbox.addresses.empty())
        return false;
    // The sender wrote these, and its signature covers them. Delivered-To names the envelope's recipient, which the
    // receiving server writes on every mail that it delivers, a genuine mail to somebody else passed on to the user
    // too; it tells only where a mail names nobody at all, as one sent in blind copy does.
    if (auto recipients = addresses_in(headers, {"To", "Cc"}); !recipients.empty())
        return reaches_owner(recipients, inbox.addresses);
    return reaches_owner(addresses_in(headers, {"Delivered-To", "X-Original-To"}), inbox.addresses);
}

} // namespace

Provenance provenance(const Headers& headers, std::string_view sender, const Inbox& inbox)
{
    return {
        .authentication = own_verdicts(headers, inbox.provider_ids),
        .plain_sender = is_plain_sender(headers.all("From"), sender),
        .to_owner = is_for_owner(headers, inbox),
        .from_owner = is_own_address(sender, inbox.addresses),
    };
}

} // namespace keldora::message
