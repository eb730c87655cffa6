#include "detect/authority.hpp"

#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::proof {
namespace {

/// Where anyone can have an address, or many senders write their own words, a domain says nothing of who wrote.
bool is_anyones(std::string_view domain)
{
    return !text::contains(domain, ".") || extract::is_free_mail(domain) || extract::is_shared_sender(domain) ||
           catalogue::is_platform(domain);
}

/// The sender's organisation, where the reader's server proved it and did not find the mail forged, in mail to the
/// reader.
std::optional<std::string> proven_to_reader(const MailMessage& mail)
{
    if (!mail.to_owner || is_forged(mail))
        return std::nullopt;
    return proven_sender(mail);
}

/// Of the services that bill from the sender, the one that the mail is about: the only one, or of a company's
/// several, the one that it names first.
const catalogue::Service* billed_service(const MailMessage& mail)
{
    const auto services = catalogue::billed_by(mail.from_address);
    if (services.size() <= 1)
        return services.empty() ? nullptr : services.front();
    return catalogue::first_named(services, mail.subject + '\n' + mail.text);
}

/// A mail that names anyone besides the reader may be about the account of whoever else it names.
bool is_to_the_reader_alone(const MailMessage& mail, const Trial& record, const FoundIn& found)
{
    if (mail.recipients.size() > 1)
        return false;
    if (found.address)
        return mail.reached && same_mailbox(*mail.reached, *found.address);
    // A dotted or tagged form of the reader's address is one that anybody can sign up with.
    if (!record.source_message_id)
        return mail.to_identity;
    // Found before the address was kept: sent to the reader, as before.
    return true;
}

} // namespace

std::string origin_of(const MailMessage& mail)
{
    return registrable_domain(extract::domain_of(mail.from_address));
}

std::optional<std::string> proof_of_origin(const MailMessage& mail)
{
    auto proven = proven_to_reader(mail);
    if (proven && is_anyones(*proven))
        return std::nullopt;
    return proven;
}

bool speaks_for_service(const MailMessage& mail, std::string_view service)
{
    const auto proven = proven_to_reader(mail);
    if (!proven)
        return false;
    if (const catalogue::Service* const known = catalogue::find(service))
        return billed_service(mail) == known;
    // Outside the catalogue, no sender that bills for a service of it speaks for another.
    return !is_anyones(*proven) && catalogue::billed_by(mail.from_address).empty();
}

bool speaks_for(const MailMessage& mail, const Trial& record, const FoundIn& found)
{
    if (!is_to_the_reader_alone(mail, record, found))
        return false;
    if (catalogue::find(record.service))
        return speaks_for_service(mail, record.service);
    const auto proven = proven_to_reader(mail);
    return proven && found.domain && *proven == *found.domain && !is_anyones(*proven);
}

bool same_mailbox(std::string_view a, std::string_view b)
{
    const auto folded = [](std::string_view address) {
        const auto at = address.rfind('@');
        auto local = text::lower(address.substr(0, at));
        auto domain = at == std::string_view::npos ? std::string{} : text::lower(address.substr(at + 1));
        if (domain == "googlemail.com")
            domain = "gmail.com";
        if (domain == "gmail.com") {
            local = local.substr(0, local.find('+'));
            std::erase(local, '.');
        }
        return local + '@' + domain;
    };
    return !a.empty() && folded(a) == folded(b);
}

} // namespace keldora::proof
