#include "detect/extract.hpp"

#include "base/text.hpp"
#include "detect/authority.hpp"
#include "detect/brand.hpp"
#include "detect/dates.hpp"
#include "detect/phrases.hpp"
#include "detect/score.hpp"
#include "detect/sender.hpp"
#include "detect/trial_signals.hpp"

#include <algorithm>
#include <cstdint>

namespace keldora::extract {
namespace {

using namespace phrases;
using detect::Reading;

constinit const Pattern WILL_BE_CHARGED{R"(\b(?:will|wird|será|sera) (?:be )?(?:charged|billed|cobrad|belastet))"};
constinit const Pattern NEGATION{R"(\b(?:nothing|not|no one|nada|não|no|rien|nichts)\W+(?:else |more |mais |más )?$)"};
constinit const Pattern ORDER{
    R"(\border\b.{0,30}\b(?:confirm\w*|received|shipped)\b|\b(?:confirm\w*|thanks?) .{0,20}\border\b|)"
    R"(\bencomenda\b|\bpedido\b|\bcommande\b|\bbestell(?:ung|bestätigung)\b)"};
constinit const Pattern MONEY_HINT{
    R"([€$£₹]|\brs\b|/m[êoe]|शुल्क|सदस्यता|रद्द|اشتراك|خصم|الغاء|دفع|دفعة|cancel|subscri|renew|charge|)"
    R"(billing|membership|payment|card on file|assinatura|mensalidade|renova|cobran|débito|suscrip|cuota|)"
    R"(cobrar|baja|abonnement|prélèv|résili|débit|abo\b|kündig|abbuch|gekündigt)"};

/// What the precheck asks of the opening of every mail, which nearly always holds none of it, in this order.
constinit const pattern::PatternSet OPENING_WORDS{
    [] { return std::vector<const Pattern*>{&TRIAL, &FREE_TODAY, &CANCELLED, &ZERO_AMOUNT, &FREE_WORDS}; }};
enum OpeningWord : std::uint8_t { trial, free_today, cancelled, zero_amount, free_words };

constexpr std::size_t head_characters = 240;

bool opening_tells(const Reading& reading, pattern::Window opening)
{
    const auto found = OPENING_WORDS.matching(opening);
    return found[trial] || found[free_today] || found[cancelled] ||
           ((found[zero_amount] || found[free_words]) && MONEY_HINT.matches(reading.mail.text));
}

/// Turns most mail away with a handful of matches.
bool precheck(const Reading& reading)
{
    // The whole subject, even one that the text breaks into lines.
    const auto whole_subject = detect::normalise(reading.mail.subject);
    const pattern::Text subject{whole_subject};
    if (TRIAL.matches(subject) || CANCELLED.matches(subject) || (reading.sender && TRIAL_RUNNING.matches(subject)))
        return true;
    // The text nearly always holds the opening as it would be normalised alone.
    if (const auto opening = reading.opening())
        return opening_tells(reading, *opening);
    const auto alone = detect::normalise(text::first_bytes(reading.mail.text, detect::opening_bytes));
    return opening_tells(reading, pattern::Text{alone});
}

bool will_be_charged(const pattern::Text& text)
{
    return std::ranges::any_of(WILL_BE_CHARGED.find_all(text),
                               [&](const auto& charge) { return !NEGATION.matches(text.window(0, charge.start)); });
}

bool confirms_cancellation(const Reading& reading)
{
    return CANCELLED.matches(reading.subject) ||
           (CANCELLED.matches(reading.head(head_characters)) && !will_be_charged(reading.text));
}

bool is_over(const Reading& reading)
{
    if (TRIAL_ENDED.matches(reading.subject))
        return true;
    // "When your trial is over" opens many a mail about a running one.
    return TRIAL_ENDED.matches(reading.head(head_characters)) &&
           (!TRIAL_RUNNING.matches(reading.text) || RECEIPT.matches(reading.subject) || PAID.matches(reading.text));
}

bool is_another_sense(const Reading& reading)
{
    return !reading.sender && (NOT_A_PURCHASE.matches(reading.text) || NOT_A_PURCHASE.matches(reading.mail.from_name));
}

bool is_one_off(const std::optional<prices::PriceFound>& price)
{
    return price && !price->period && price->amount.minor >= 200'000 &&
           text::is_one_of(price->amount.currency, {"EUR", "USD", "GBP", "CHF", "CAD", "AUD"});
}

/// The dates after the mail's day and within `reach` of it; one that is repeated at once counts once.
std::vector<Day> coming_days(const Reading& reading, Days reach)
{
    std::vector<Day> days;
    for (const auto& date : reading.dates())
        if (date.day > reading.day && date.day <= reading.day + reach && (days.empty() || days.back() != date.day))
            days.push_back(date.day);
    return days;
}

std::optional<Day> lone_date(const Reading& reading)
{
    const auto days = coming_days(reading, Days{100});
    return days.size() == 1 ? std::optional{days.front()} : std::nullopt;
}

/// The service itself, proved by the receiving server: the catalogue's from one of its billing senders, any other
/// from a domain of its own.
bool from_the_service(const Reading& reading)
{
    return reading.sender ? brand::is_from(reading.mail, *reading.sender)
                          : proof::proof_of_origin(reading.mail).has_value();
}

/// Sent to a list by a stranger, about no trial by name: an ad for one, at best. A service's own mail carries a way
/// out of its mailings too.
bool is_strangers_mass_mailing(const Reading& reading)
{
    return !from_a_service(reading) && !TRIAL.matches(reading.mail.subject) && reading.offers_unsubscribing();
}

int invitation_penalty(const Signals& is, const Facts& facts)
{
    if (is.invitation_in_subject && !is.free_start && !is.started)
        return -60;
    if (!is.invitation || is.running_in_subject)
        return 0;
    return facts.end && is.evidence ? -10 : -45;
}

detect::Score weigh(const Reading& reading, const Facts& facts, const Signals& is, bool has_lone_date)
{
    detect::Score score;
    score.add(reading.sender ? 15 : 5);
    score.add_if(is.running_in_subject || is.evidence, is.running_in_subject ? 50 : 40);
    score.add_if(is.has_trial_word || is.free_start || is.trial_signal, 10);
    score.add_if(is.free_start, 10);
    score.add_if(is.issue || is.offer, -60);
    score.add_if(is.list_address, -10);
    score.add_if(facts.end || has_lone_date || facts.length, facts.end ? 20 : 12);
    score.add_if(!is.evidence && !facts.length, -15);
    score.add_if(facts.price.has_value(), 10);
    score.add(invitation_penalty(is, facts));
    score.add_if(is.receipt_like, is.renewal || is.receipt_in_subject ? -60 : -35);
    return score;
}

/// What any trial finding takes from the facts. A stated end holds over one worked out from the length.
detect::Finding finding_of(const Reading& reading, const Facts& facts)
{
    detect::Finding finding{.service = service_name(reading.mail), .cancel_url = cancel_link(reading.mail)};
    if (facts.price) {
        finding.price = facts.price->amount;
        finding.billing_period = facts.price->period;
    }
    if (facts.end)
        finding.ends_on = facts.end->day;
    else if (facts.length)
        finding.ends_on = facts.length->after(reading.day);
    finding.ends_stated = facts.end.has_value();
    return finding;
}

std::optional<detect::Finding> running_trial(const Reading& reading, const Facts& facts)
{
    if (is_over(reading) || is_another_sense(reading) || is_one_off(facts.price))
        return std::nullopt;

    const auto is = read_signals(reading, facts);
    const auto lone = !facts.end && is.evidence ? lone_date(reading) : std::nullopt;
    const auto score = weigh(reading, facts, is, lone.has_value());
    // The reader's trial, its end and its price are never dropped for how the mail looks, or whose address sent it:
    // at worst they are asked about. An offer to start one is no trial yet.
    const bool says_it_all = is.evidence && (is.started || is.free_start) && !is.offer && !is.invitation && !is.issue &&
                             (facts.end || facts.length) && facts.price && !is_strangers_mass_mailing(reading);
    if (!score.reaches(40) && !says_it_all)
        return std::nullopt;

    auto finding = finding_of(reading, facts);
    if (lone)
        finding.ends_on = lone;
    // Only a length of its own implies that the trial started on the mail's day.
    const auto by_length = facts.length && !facts.length_counts_down ? facts.length->after(reading.day) : std::nullopt;
    const bool fits_length = by_length && finding.ends_on && std::chrono::abs(*by_length - *finding.ends_on) <= Days{1};
    if (fits_length)
        finding.started_on = reading.day;
    if (lone)
        finding.ends_stated = fits_length;

    // A day worked out from a length alone is a guess, unless the service itself says that the trial has begun;
    // a mass mailing from a stranger is asked about.
    const bool begun_by_length = fits_length && is.started && facts.price && from_the_service(reading);
    // Only the reader's own trial runs: one that is merely offered, or a call for volunteers, is asked about.
    const bool certain = score.reaches(70) && is.evidence && is.readers_own && (facts.end || lone || begun_by_length) &&
                         (is.started || is.free_start || !is.invitation_in_subject) &&
                         (!lone || fits_length || will_be_charged(reading.text)) && !is_strangers_mass_mailing(reading);
    finding.level = certain ? detect::Level::certain : detect::Level::probable;
    finding.confidence = score.confidence();
    return finding;
}

/// An order, a receipt or list mail that still names something free and a time: one for the model.
std::optional<detect::Finding> hint(const Reading& reading, const Facts& facts)
{
    const auto& mail = reading.mail;
    const auto& text = reading.text;
    const bool has_trial_word = TRIAL.matches(text);
    if (is_strangers_mass_mailing(reading))
        return std::nullopt;
    if (!has_trial_word && (ORDER.matches(mail.subject) || !(ZERO_AMOUNT.matches(text) || FREE_WORDS.matches(text))))
        return std::nullopt;
    if (NOT_A_PURCHASE.matches(text) || (!facts.length && coming_days(reading, dates::horizon).empty()))
        return std::nullopt;
    return finding_of(reading, facts);
}

} // namespace

std::optional<detect::Finding> find_trial(const Reading& reading)
{
    if (!precheck(reading))
        return std::nullopt;
    if (confirms_cancellation(reading))
        return detect::Finding{.service = service_name(reading.mail),
                               .cancel_url = cancel_link(reading.mail),
                               .confidence = 0.9,
                               .level = detect::Level::cancelled};
    if (skip_message(reading.mail))
        return std::nullopt;

    const Facts facts{reading};
    const auto trial = running_trial(reading, facts);
    return trial ? trial : hint(reading, facts);
}

} // namespace keldora::extract
