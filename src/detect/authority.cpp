#include "detect/authority.hpp"

#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::extract {
namespace {

/// Second-level labels under which a country lets organisations register, as in "co.uk" or "com.br".
bool is_shared_second_level(std::string_view label, std::string_view top)
{
    return top.size() == 2 && text::is_one_of(label, {"co", "com", "net", "org", "gov", "edu", "ac", "ne", "or", "gob",
                                                      "gouv", "nic", "ltd", "plc"});
}

/// A result of one method, as "dkim=fail header.d=example.com".
struct Verdict {
    std::string method;
    std::string result;
    std::string domain; ///< Empty when the result names none.
};

Verdict read_verdict(std::string_view clause)
{
    Verdict verdict;
    const auto lower = text::lower(text::trim(clause));
    const auto words = text::split(lower, ' ');
    if (words.empty())
        return verdict;
    const auto equals = words.front().find('=');
    if (equals == std::string::npos)
        return verdict;
    verdict.method = words.front().substr(0, equals);
    verdict.result = words.front().substr(equals + 1);
    for (const auto word : words)
        for (const std::string_view property : {"header.d=", "header.i=", "header.from="})
            if (word.starts_with(property)) {
                const auto value = word.substr(property.size());
                verdict.domain = value.substr(value.find('@') == std::string_view::npos ? 0 : value.find('@') + 1);
            }
    return verdict;
}

} // namespace

std::string registrable_domain(std::string_view domain)
{
    const auto lower = text::lower(domain);
    const auto labels = text::split(lower, '.');
    // A service's customers have their names under its domain, as organisations have theirs under "co.uk".
    const auto hosted_under = catalogue::customers_domain(lower);
    std::size_t keep = hosted_under ? text::split(*hosted_under, '.').size() + 1 : 2;
    if (labels.size() <= keep)
        return lower;
    if (!hosted_under && is_shared_second_level(labels[labels.size() - 2], labels.back()))
        keep = 3;
    std::string registrable;
    for (auto label = labels.end() - static_cast<std::ptrdiff_t>(keep); label != labels.end(); ++label)
        registrable.append(registrable.empty() ? "" : ".").append(*label);
    return registrable;
}

bool fails_authentication(const MailMessage& mail)
{
    const auto sender = registrable_domain(domain_of(mail.from_address));
    return std::ranges::any_of(mail.authentication, [&](const std::string& header) {
        return std::ranges::any_of(text::split(header, ';'), [&](std::string_view clause) {
            const auto verdict = read_verdict(clause);
            return text::is_one_of(verdict.method, {"dkim", "dmarc"}) && verdict.result == "fail" &&
                   (verdict.domain.empty() || registrable_domain(verdict.domain) == sender);
        });
    });
}

bool is_from_service(const MailMessage& mail, std::string_view service)
{
    const auto* known = catalogue::find(service);
    return known && catalogue::same_service(known->name, service) && known->sends_from(mail.from_address);
}

std::string origin_of(const MailMessage& mail)
{
    return registrable_domain(domain_of(mail.from_address));
}

bool speaks_for(const MailMessage& mail, const Trial& record, std::optional<std::string_view> origin)
{
    if (fails_authentication(mail))
        return false;
    if (is_from_service(mail, record.service))
        return true;
    if (!record.source_message_id)
        return false;
    const auto sender = origin_of(mail);
    const auto found_in = origin ? std::string{*origin} : registrable_domain(domain_of(*record.source_message_id));
    // Anyone can write from a free-mail address; that says nothing of who they are.
    return text::contains(sender, ".") && sender == found_in && !is_free_mail(sender);
}

} // namespace keldora::extract
