#include "detect/authority.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "detect/catalogue.hpp"
#include "detect/proof.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::extract {
namespace {

/// Where anyone can have an address, or many senders share one, a domain says nothing of who wrote.
bool is_anyones(std::string_view domain)
{
    return !text::contains(domain, ".") || is_free_mail(domain) || is_shared_sender(domain);
}

} // namespace

std::string origin_of(const MailMessage& mail)
{
    return registrable_domain(domain_of(mail.from_address));
}

bool speaks_for_service(const MailMessage& mail, std::string_view service)
{
    if (!mail.to_owner || carries_others_words(mail))
        return false;
    const auto proven = proven_sender(mail);
    const Service* const known = catalogue::find(service);
    if (!proven || !known)
        return proven && !is_anyones(*proven);
    const auto services = catalogue::spoken_for_by(mail.from_address);
    if (std::ranges::find(services, known) == services.end())
        return false;
    // A company's mail is about the product that it names, and not about the others that it sells.
    const Service* const seller = services.front();
    return seller->products.empty() || catalogue::product_named(*seller, mail.subject + '\n' + mail.text) == known;
}

bool speaks_for(const MailMessage& mail, const Trial& record, std::optional<std::string_view> found_from)
{
    if (catalogue::find(record.service))
        return speaks_for_service(mail, record.service);
    if (!found_from || !mail.to_owner || carries_others_words(mail))
        return false;
    const auto proven = proven_sender(mail);
    return proven && *proven == *found_from && !is_anyones(*proven);
}

} // namespace keldora::extract
