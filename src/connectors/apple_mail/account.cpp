#include "connectors/apple_mail/account.hpp"

#include "base/text.hpp"
#include "connectors/folder_names.hpp"

#include <algorithm>

namespace keldora::apple_mail {
namespace {

std::string_view authority_of(std::string_view mailbox_url)
{
    if (const auto scheme_end = mailbox_url.find("://"); scheme_end != std::string_view::npos)
        mailbox_url.remove_prefix(scheme_end + 3);
    return mailbox_url.substr(0, mailbox_url.find('/'));
}

} // namespace

message::Inbox inbox_of(std::string_view mailbox_url)
{
    const auto authority = authority_of(mailbox_url);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return {};

    // The user may come with the way it signs in, as "ada;AUTH=*".
    const auto user = connectors::decode_segment(authority.substr(0, std::min(authority.find(';'), at)));
    const auto host = authority.substr(at + 1, authority.find(':', at) - at - 1);
    message::Inbox inbox;
    if (text::contains(user, "@"))
        inbox.addresses.push_back(text::lower(user));
    inbox.server = message::server_of_host(host, inbox.addresses);
    if (!inbox.server)
        inbox.server = message::server_of_addresses(inbox.addresses);
    return inbox;
}

std::string account_of(std::string_view mailbox_url)
{
    const auto authority = authority_of(mailbox_url);
    return std::string{mailbox_url.substr(0, authority.data() + authority.size() - mailbox_url.data())};
}

} // namespace keldora::apple_mail
