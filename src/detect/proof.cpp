#include "detect/proof.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "detect/catalogue.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::proof {
namespace {

/// The last `count` labels.
std::string last_labels(const std::vector<std::string_view>& labels, std::size_t count)
{
    std::string kept;
    for (auto label = labels.end() - static_cast<std::ptrdiff_t>(std::min(count, labels.size())); label != labels.end();
         ++label)
        kept.append(kept.empty() ? "" : ".").append(*label);
    return kept;
}

/// The text with its comments taken out, as "dmarc=fail(p=reject)" gives "dmarc=fail ". Comments nest, and a
/// backslash quotes the next character in a comment as in a quoted string.
std::string without_comments(std::string_view header)
{
    std::string plain;
    int depth = 0;
    bool quoted = false;
    for (std::size_t at = 0; at < header.size(); ++at) {
        const char c = header[at];
        if (c == '\\' && (quoted || depth > 0)) {
            if (depth == 0 && at + 1 < header.size())
                plain.append(header.substr(at, 2));
            ++at;
        } else if (depth == 0 && c == '"') {
            quoted = !quoted;
            plain += c;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && depth > 0 && c == ')') {
            if (--depth == 0)
                plain += ' ';
        } else if (depth == 0) {
            plain += c;
        }
    }
    return plain;
}

/// The clauses between semicolons that stand outside quoted strings.
std::vector<std::string> clauses_of(std::string_view plain)
{
    std::vector<std::string> clauses(1);
    bool quoted = false;
    for (const char c : plain) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted)
            clauses.emplace_back();
        else
            clauses.back() += c;
    }
    return clauses;
}

/// The words of a clause, with every run of white space outside quoted strings one separator and none around "=".
std::vector<std::string> words_of(std::string_view clause)
{
    std::string joined;
    bool quoted = false;
    for (const char c : clause) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (c == '"')
            quoted = !quoted;
        if (space && !quoted) {
            if (!joined.empty() && joined.back() != ' ' && joined.back() != '=')
                joined += ' ';
        } else if (c == '=' && !quoted && !joined.empty() && joined.back() == ' ') {
            joined.back() = '=';
        } else {
            joined += c;
        }
    }
    std::vector<std::string> words(1);
    quoted = false;
    for (const char c : joined) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted)
            words.emplace_back();
        else
            words.back() += text::ascii_lower(c);
    }
    std::erase_if(words, [](const std::string& word) { return word.empty(); });
    return words;
}

/// The domain that a property's value names: "netflix.com" of `netflix.com`, `@mailer.netflix.com`,
/// `<info@netflix.com>` or `"@netflix.com"`. Empty for a value that names none, as one with a blank in its quotes.
std::string domain_named(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>')
        value = value.substr(1, value.size() - 2);
    // Kept whole, a quoted value with a blank, or with two addresses, names no one domain.
    if (value.find_first_of(" \t") != std::string_view::npos || std::ranges::count(value, '@') > 1)
        return {};
    value = value.substr(value.find('@') == std::string_view::npos ? 0 : value.find('@') + 1);
    value = text::strip(value, ".");
    const bool is_name = !value.empty() && std::ranges::all_of(value, [](char c) {
        return text::is_ascii_letter(c) || text::is_ascii_digit(c) || c == '.' || c == '-' || c == '_';
    });
    return is_name ? std::string{value} : std::string{};
}

/// Whether `domain` is `parent` or lies under it.
bool is_within(std::string_view domain, std::string_view parent)
{
    return domain == parent || (domain.size() > parent.size() && domain.ends_with(parent) &&
                                domain[domain.size() - parent.size() - 1] == '.');
}

/// The values of the clause's property `name`, as "header.d".
std::vector<std::string_view> values_of(const std::vector<std::string>& words, std::string_view name)
{
    std::vector<std::string_view> values;
    for (const auto& word : words)
        if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=')
            values.push_back(std::string_view{word}.substr(name.size() + 1));
    return values;
}

/// The domain that a result is for, as RFC 8601 names it for its method: DKIM's signing domain (its identity's only
/// where it gives none) and DMARC's `From` domain. Empty where a property comes twice, or the identity lies outside
/// the signing domain: then it says nothing of whose the mail is.
std::string result_domain(std::string_view method, const std::vector<std::string>& words)
{
    if (method == "dmarc") {
        const auto from = values_of(words, "header.from");
        return from.size() == 1 ? domain_named(from.front()) : std::string{};
    }
    if (method != "dkim")
        return {};
    const auto signer = values_of(words, "header.d");
    const auto identity = values_of(words, "header.i");
    if (signer.size() > 1 || identity.size() > 1)
        return {};
    const auto identity_domain = identity.empty() ? std::string{} : domain_named(identity.front());
    if (signer.empty())
        return identity_domain;
    auto domain = domain_named(signer.front());
    if (!identity.empty() && !is_within(identity_domain, domain))
        return {};
    return domain;
}

std::optional<Verdict> verdict_of(const std::vector<std::string>& words)
{
    const auto equals = words.empty() ? std::string::npos : words.front().find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    Verdict verdict{.method = words.front().substr(0, words.front().find_first_of("/=")),
                    .result = words.front().substr(equals + 1)};
    verdict.domain = result_domain(verdict.method, words);
    return verdict;
}

} // namespace

std::string registrable_domain(std::string_view domain)
{
    const auto lower = text::lower(domain);
    const auto labels = text::split(lower, '.');
    // A service's customers have their names under its domain, as organisations have theirs under "co.uk".
    if (const auto hosted_under = catalogue::customers_domain(lower))
        return last_labels(labels, text::split(*hosted_under, '.').size() + 1);
    return url::organisation_of(lower);
}

std::vector<Verdict> verdicts_in(std::string_view header)
{
    std::vector<Verdict> verdicts;
    for (const auto& clause : clauses_of(without_comments(header)))
        if (auto verdict = verdict_of(words_of(clause)))
            verdicts.push_back(std::move(*verdict));
    return verdicts;
}

std::optional<std::string> proven_sender(const MailMessage& mail)
{
    const auto sender = extract::domain_of(mail.from_address);
    if (!mail.plain_sender || !text::contains(sender, "."))
        return std::nullopt;
    // DKIM and DMARC align a signature with a sender by this domain, so a hosting service's customers who sign
    // with its domain are not told apart here.
    const auto organisation = url::organisation_of(sender);
    if (organisation.empty())
        return std::nullopt;
    bool proven = false;
    for (const auto& header : mail.authentication)
        for (const Verdict& verdict : verdicts_in(header)) {
            if (!text::is_one_of(verdict.method, {"dkim", "dmarc"}))
                continue;
            const bool aligned = !verdict.domain.empty() && url::organisation_of(verdict.domain) == organisation;
            // A failure that could be the sender's outweighs any pass: a forger may add a signature of its own.
            if (text::is_one_of(verdict.result, {"fail", "permerror"}) && (verdict.domain.empty() || aligned))
                return std::nullopt;
            proven = proven || (verdict.result == "pass" && aligned);
        }
    if (!proven)
        return std::nullopt;
    return registrable_domain(sender);
}

bool is_forged(const MailMessage& mail)
{
    const auto organisation = url::organisation_of(extract::domain_of(mail.from_address));
    if (organisation.empty())
        return false;
    bool signature_failed = false;
    bool signature_passed = false;
    for (const auto& header : mail.authentication)
        for (const Verdict& verdict : verdicts_in(header)) {
            if (verdict.domain.empty() || url::organisation_of(verdict.domain) != organisation)
                continue;
            const bool failed = text::is_one_of(verdict.result, {"fail", "permerror"});
            if (verdict.method == "dmarc" && failed)
                return true;
            if (verdict.method == "dkim") {
                signature_failed = signature_failed || failed;
                signature_passed = signature_passed || verdict.result == "pass";
            }
        }
    return signature_failed && !signature_passed;
}

} // namespace keldora::proof
