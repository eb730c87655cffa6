/*
 * Weighs the brand a mail shows against who is proved to have sent it. A name alone proves
 * nothing: named() finds the brand that the mail claims, and is_from() has to confirm it. The
 * other checks judge wording and display names by constant patterns, and no call depends on an
 * earlier one.
 */
#include "detect/brand.hpp"

#include "base/pattern.hpp"
#include "base/text.hpp"
#include "detect/authority.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::brand {
namespace {

using pattern::Pattern;

/// A charge that the reader is told to dispute: the story that makes them call.
constinit const Pattern DISPUTED_CHARGE{
    R"(\b(?:refund|dispute|unauthori[sz]ed|not authori[sz]e|did ?n.?t (?:make|authori[sz]e|order|purchase|request|)"
    R"(recogni[sz]e)|if (?:this|you|it) (?:was|were|did|is) n.?t|not (?:you|recogni[sz]ed)|cancel (?:this|the|your) )"
    R"((?:order|transaction|charge|payment|renewal|subscription)|reembolso|rembourse|erstattung|no reconoce|)"
    R"(não reconhece|n'êtes pas)\b)"};

/// Words of a name that say who sends it, not who a person is.
constinit const Pattern ORGANISATION_WORD{
    R"(\b(?:inc|llc|ltd|gmbh|team|support|service|services|billing|bill|order|orders|processing|receipt|invoice|)"
    R"(payments?|account|accounts|security|notes|app|apps|studio|labs?|media|cloud|mail|news|online|store|shop|)"
    R"(club|pro|plus|premium|official|center|centre|help|desk)\b)"};

// Matches inside the domain, not as a whole label: "Acme Billing" fits "acme-mail.com" through
// "acme". Words under three bytes would turn up there by chance. The domain is compared as given,
// so it has to be in lower case.
bool has_word_of(std::string_view name, std::string_view domain)
{
    const auto lowered = text::lower(name);
    return std::ranges::any_of(text::words(lowered),
                               [&](std::string_view word) { return word.size() >= 3 && text::contains(domain, word); });
}

} // namespace

// The word that asks for a call comes first, then a gap of at most 60, then ten digits as 3-3-4
// after an optional country code. In "call us at +1 (888) 555-0143" the gap is " us at ".
constinit const Pattern NUMBER_TO_CALL{
    R"(\b(?:call|dial|phone|ring|contact|reach|helpline|hotline|toll[- ]?free|support line|customer care|llame|)"
    R"(llámenos|ligue|appelez|rufen sie|anrufen)\b.{0,60}?(?:\+?\d{1,3}[ .-]?)?\(?\d{3}\)?[ .-]?\d{3}[ .-]?\d{4}\b)"};

const catalogue::Service* named(const MailMessage& mail)
{
    // The subject counts only where the display name holds no service.
    for (const std::string_view place : {std::string_view{mail.from_name}, std::string_view{mail.subject}})
        if (const auto* service = catalogue::named_in_or_capitals(detect::normalise(place)))
            return service;
    return nullptr;
}

bool is_from(const MailMessage& mail, const catalogue::Service& service)
{
    // The written address alone is anybody's to write, and the service's other addresses may carry anybody's words.
    return service.bills_from(mail.from_address) && proof::proven_sender(mail) && !proof::is_forged(mail);
}

bool reads_as_person(std::string_view name)
{
    const auto words = text::words(text::trim(name));
    // One word of a role rejects the whole name: "Acme Support" is shaped like a person's.
    if (words.size() < 2 || words.size() > 3 || ORGANISATION_WORD.matches(pattern::Text{text::lower(name)}))
        return false;
    return std::ranges::all_of(words, [](std::string_view word) {
        // The first test rejects "sarah", the second a character without case, as "7", whose upper
        // and lower forms are equal.
        const auto initial = text::first_characters(word, 1);
        return text::upper(initial) == initial && text::lower(initial) != initial &&
               std::ranges::none_of(word, [](char byte) { return text::is_ascii_digit(byte); });
    });
}

bool has_scam_marks(const detect::Reading& reading)
{
    return NUMBER_TO_CALL.matches(reading.text) || DISPUTED_CHARGE.matches(reading.text) ||
           reads_as_person(reading.mail.from_name);
}

bool stands_for_sender(std::string_view name, std::string_view domain)
{
    const auto lowered = text::lower(text::trim(name));
    const auto words = text::words(lowered);
    // Comes before the test for a person, so "Sarah Miller" at "sarahmiller.com" still stands for
    // that domain.
    if (catalogue::find(name) || has_word_of(name, domain))
        return true;
    // "E-Receipt Bill", "Order- Processing": words of a role, and no name at all.
    const bool only_roles = std::ranges::all_of(words, [](std::string_view word) {
        // A single letter counts as a role too, or the "E" of "E-Receipt" would pass for a name.
        return word.size() <= 1 || ORGANISATION_WORD.matches(pattern::Text{word});
    });
    return !words.empty() && !only_roles && !reads_as_person(name);
}

bool is_callback_scam(const detect::Reading& reading)
{
    // Both patterns have to match, since a genuine receipt may give a phone number or say how to
    // dispute a charge.
    return !reading.sender && NUMBER_TO_CALL.matches(reading.text) && DISPUTED_CHARGE.matches(reading.text);
}

} // namespace keldora::brand
