/*
 * Reduces each address to the mailbox its mail lands in and compares those strings, so that the
 * question about a whole list and the one about a single address follow the same rules.
 */
#include "connectors/message/owner.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

/// The mailbox that mail to `address` goes to; empty for what is no address.
std::string mailbox_of(std::string_view address)
{
    const auto at = address.rfind('@');
    if (at == std::string_view::npos)
        return {};
    // Without a plus, `find` gives npos and `min` cuts at the "@"; a plus after the "@" is ignored
    // too.
    auto local = text::lower(address.substr(0, std::min(address.find('+'), at)));
    auto domain = text::lower(address.substr(at + 1));
    if (domain == "googlemail.com")
        domain = "gmail.com";
    if (domain == "gmail.com")
        std::erase(local, '.');
    if (local.empty() || domain.empty())
        return {};
    return local + "@" + domain;
}

} // namespace

bool is_own_address(std::string_view address, std::span<const std::string> own)
{
    const std::string one[] = {std::string{address}};
    return reaches_owner(one, own);
}

bool reaches_owner(std::span<const std::string> recipients, std::span<const std::string> own)
{
    std::vector<std::string> mailboxes;
    for (const auto& address : own)
        if (auto mailbox = mailbox_of(address); !mailbox.empty())
            mailboxes.push_back(std::move(mailbox));
    return std::ranges::any_of(recipients, [&](const std::string& recipient) {
        const auto mailbox = mailbox_of(recipient);
        // Malformed addresses all give an empty mailbox, which must not count as a match.
        return !mailbox.empty() && std::ranges::find(mailboxes, mailbox) != mailboxes.end();
    });
}

} // namespace keldora::message
