#include "connectors/message/provenance.hpp"

#include "base/text.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/message/sender.hpp"
#include "connectors/message/verdicts.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

/// The addresses of the one `To` and the one `Cc`. None when there are more: a receiving server reads one of them,
/// and a signature covers another, so that a line added on top of a genuine mail could name the reader.
std::optional<std::vector<std::string>> written_recipients(const Headers& headers)
{
    const auto to = headers.all("To");
    const auto cc = headers.all("Cc");
    if (to.size() != 1 || cc.size() > 1)
        return std::nullopt;
    auto found = mime::addresses(to.front());
    if (!cc.empty())
        std::ranges::move(mime::addresses(cc.front()), std::back_inserter(found));
    // The name of a group, as "undisclosed-recipients", is none.
    std::erase_if(found, [](const std::string& address) { return !text::contains(address, "@"); });
    return found;
}

/// The envelope's recipients, as the receiving side wrote them above its verdicts. A sender may write these
/// headers too, but only below.
std::vector<std::string> envelope_recipients(const Headers& headers, std::optional<std::size_t> receiving_side_above)
{
    std::vector<std::string> found;
    const auto& fields = headers.fields();
    for (std::size_t index = 0; index < receiving_side_above.value_or(0); ++index)
        if (text::equal_ignoring_ascii_case(fields[index].name, "Delivered-To") ||
            text::equal_ignoring_ascii_case(fields[index].name, "X-Original-To"))
            std::ranges::move(mime::addresses(fields[index].value), std::back_inserter(found));
    return found;
}

} // namespace

void address_to(Provenance& provenance, std::vector<std::string> recipients, const Inbox& inbox)
{
    const auto reached = std::ranges::find_if(
        recipients, [&](const std::string& recipient) { return is_own_address(recipient, inbox.addresses); });
    if (reached != recipients.end()) {
        provenance.reached = *reached;
        provenance.to_identity = std::ranges::find(inbox.addresses, *reached) != inbox.addresses.end();
    }
    provenance.to_owner = provenance.reached.has_value();
}

Provenance provenance(const Headers& headers, std::string_view sender, const Inbox& inbox)
{
    auto verdicts = own_verdicts(headers, inbox.server);
    Provenance provenance{
        .authentication = std::move(verdicts.texts),
        .plain_sender = is_plain_sender(headers.all("From"), sender),
        .from_owner = is_own_address(sender, inbox.addresses),
    };
    auto recipients = written_recipients(headers);
    if (!recipients)
        return provenance;
    provenance.recipients = std::move(*recipients);
    // Only where the mail names nobody, as one sent in blind copy: a genuine mail to somebody else, passed on to the
    // reader, carries the reader's envelope too.
    address_to(provenance,
               provenance.recipients.empty() ? envelope_recipients(headers, verdicts.receiving_side_above)
                                             : provenance.recipients,
               inbox);
    return provenance;
}

} // namespace keldora::message
