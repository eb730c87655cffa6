/*
 * Decides whether a mail shows a paid subscription and builds the finding. find_subscription drops
 * unsuitable mail by cheap phrase checks, then has a Receipt read the amounts and dates, and sends
 * the result one of three ways: a guess from a wallet payment, a cancellation, or
 * running_subscription, which scores the evidence. The Receipt carries what was read between these
 * steps. Its read_details must run before the price, range, next charge or payment is used, as
 * those are unset until then.
 */
#include "detect/subs.hpp"

#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/dates.hpp"
#include "detect/end_date.hpp"
#include "detect/merchant.hpp"
#include "detect/phrases.hpp"
#include "detect/prices.hpp"
#include "detect/score.hpp"
#include "detect/sender.hpp"
#include "detect/sentence.hpp"
#include "detect/subscription_phrases.hpp"

#include <algorithm>

namespace keldora::subs {
namespace {

using detect::Reading;
using prices::PriceCandidate;
using prices::PriceFound;

// Must match the entire trimmed subject, so a longer subject that merely contains the phrase goes
// on to the other checks.
constinit const Pattern TAX_INVOICE{R"(^a new .{1,60} tax invoice is available$)"};
constinit const Pattern RECEIPT_FROM{R"(^your receipt from .{2,60} #\d{4}-\d{4})"};
/// What the first look at a receipt asks of every mail's whole text, which nearly always holds none of it.
constinit const pattern::PatternSet RECEIPT_WORDS{
    [] { return std::vector<const Pattern*>{&PAYMENT_FAILED, &RENEWAL_WORDS, &SUBSCRIPTION_WORDS, &PRICE_CHANGE}; }};
// Tested against everything between two dates, so only a bare joiner makes a range: "1 May - 1
// June" does, "1 May, due 1 June" does not.
constinit const Pattern DATE_RANGE{R"(^ ?(?:-|—|to|until|through|a|até|al|hasta|au|bis)(?: the)? ?$)"};

// The number of the matching group tells the period, so this depends on the order of the groups in
// PERIOD_WORDS.
std::optional<BillingPeriod> period_words(pattern::Window text)
{
    return prices::period_by_group(PERIOD_WORDS.find(text));
}

// Each window leaves room for uneven months and for ranges that name either the last day or the
// day after it: 1 June to 30 June is 29 days, 1 January to 1 February is 31, and both are monthly.
// The windows do not overlap; a gap of 60 days fits none.
std::optional<BillingPeriod> period_between(Day from, Day to)
{
    const auto gap = days_between(from, to);
    if (gap >= 6 && gap <= 8)
        return BillingPeriod::weekly;
    if (gap >= 27 && gap <= 32)
        return BillingPeriod::monthly;
    if (gap >= 88 && gap <= 93)
        return BillingPeriod::quarterly;
    if (gap >= 362 && gap <= 367)
        return BillingPeriod::yearly;
    return std::nullopt;
}

// Expects the dates in text order, since it looks at the words between neighbours. Only the first
// joined pair is used: if its length fits no period, later ranges are not tried.
std::optional<BillingPeriod> period_of_range(const pattern::Text& text, std::span<const dates::FoundDate> dates)
{
    const auto range = std::ranges::adjacent_find(
        dates, [&](const auto& from, const auto& to) { return DATE_RANGE.matches(text.window(from.end, to.start)); });
    return range == dates.end() ? std::nullopt : period_between(range[0].day, range[1].day);
}

// Takes the first fitting date in the mail's order, not the earliest. The mail's own day is
// excluded, so the day of payment cannot pass for the next charge. The telling words must stand
// before the date, within 70 bytes and in the same sentence.
std::optional<Day> next_charge(const Reading& reading, std::span<const dates::FoundDate> dates)
{
    for (const auto& date : dates)
        if (date.day > reading.day && date.day <= reading.day + dates::horizon &&
            NEXT_WORDS.matches(sentence::before(reading.text, date.start, 70)))
            return date.day;
    return std::nullopt;
}

// Scores run from -6 to 8. A total is settled first, so a label that also mentions tax keeps its 5
// points instead of losing 6.
int score_of(const PriceCandidate& candidate, pattern::Window label)
{
    const int with_period = candidate.period ? 3 : 0;
    if (TOTAL_LINE.matches(label))
        return with_period + 5;
    return with_period + (AMOUNT_WORDS.matches(label) ? 2 : 0) - (TAX_LINE.matches(label) ? 6 : 0);
}

/// The total rather than the subtotal or the tax.
std::optional<PriceFound> choose_price(const pattern::Text& text, std::span<const PriceCandidate> candidates)
{
    std::optional<PriceFound> best;
    // An amount must beat this to be chosen. A tax line scores -6, or -4 with price words beside
    // it, and is refused even when it is the only amount; one with a period of its own reaches -3
    // and can pass.
    int best_score = -4;
    std::size_t previous_end = 0;
    for (const auto& candidate : candidates) {
        // A label starts no earlier than the end of the amount before it. Otherwise, on one line
        // of subtotal, tax and total, the words for one amount would count for the next.
        const auto label =
            text.window(std::max(sentence::before(text, candidate.start, 70).start, previous_end), candidate.start);
        // The comparison is strict, so of equal candidates the first stays.
        if (const int score = score_of(candidate, label); score > best_score) {
            // An amount without a period takes one from its label, but gets no points for it.
            best = {candidate.amount, candidate.period ? candidate.period : period_words(label)};
            best_score = score;
        }
        previous_end = candidate.end;
    }
    return best;
}

// Without a price the answer is no. For the four currencies listed the amount must stay below
// 500,000 minor units, so EUR 4,999.99 passes and EUR 5,000.00 does not; other currencies have no
// limit, as large figures can be ordinary there.
bool plausible_price(const std::optional<Money>& price)
{
    return price && (price->minor < 500'000 || !text::is_one_of(price->currency, {"EUR", "USD", "GBP", "CHF"}));
}

/// What a mail that may be a receipt states.
struct Receipt {
    // Tests phrases only, so that a mail can be turned down before the costlier reading of amounts
    // and dates.
    explicit Receipt(const Reading& reading)
        : failed{PAYMENT_FAILED.matches(reading.text)},
          renewal{RENEWAL_WORDS.matches(reading.text) || renews_in_the_app_store(reading)},
          names_subscription{SUBSCRIPTION_WORDS.matches(reading.text)},
          numbered{RECEIPT_FROM.matches(reading.subject)},
          repriced{PRICE_CHANGE.matches(reading.text)}
    {}

    // Fills the second group of fields. The prices come first because the best one is chosen among
    // them.
    void read_details(const Reading& reading)
    {
        const auto candidates = prices::candidates(reading.text);
        price = choose_price(reading.text, candidates);
        prices_with_period = std::ranges::count_if(candidates, [](const auto& one) { return one.period.has_value(); });

        const auto& dates = reading.dates();
        range = period_of_range(reading.text, dates);
        next = next_charge(reading, dates);
        payment = PAYMENT_WORDS.matches(reading.text);
    }

    [[nodiscard]] bool priced_period() const { return price && price->period; }
    // False until read_details has run, like priced_period, because the price is still empty.
    [[nodiscard]] bool covers_a_range() const { return price && numbered && range; }

    bool failed;
    bool renewal;
    bool names_subscription;
    bool numbered; ///< The subject is a processor's "Your receipt from ... #1234-5678".
    bool repriced;

    bool payment = false;
    std::optional<PriceFound> price;
    std::ptrdiff_t prices_with_period = 0;
    std::optional<BillingPeriod> range;
    std::optional<Day> next;
};

// Goes from the closest evidence to the weakest. The last resort measures from the mail's day to
// the next charge: paid on 3 May and due on 3 June is 31 days, so monthly. It needs a payment,
// since otherwise the mail's day does not begin a period.
std::optional<BillingPeriod> period_of(const Reading& reading, const Receipt& receipt)
{
    if (receipt.price && receipt.price->period)
        return receipt.price->period;
    if (const auto named = period_words(reading.text))
        return named;
    if (receipt.range)
        return receipt.range;
    return receipt.next && receipt.payment ? period_between(reading.day, *receipt.next) : std::nullopt;
}

// A price with a next charge clears the mail if a service sent it or the subject names a
// subscription. Otherwise an offer to unsubscribe marks it as list mail, unless the subject itself
// speaks of a payment, a failure, a new price or an end.
bool is_list_mail(const Reading& reading, const Receipt& receipt, bool named_in_subject)
{
    if (receipt.next && receipt.price && (extract::from_a_service(reading) || named_in_subject))
        return false;
    const auto in_subject = [&](const Pattern* list) { return list->matches(reading.subject); };
    return std::ranges::none_of(std::array{&PAYMENT_WORDS, &PAYMENT_FAILED, &PRICE_CHANGE, &ENDED}, in_subject) &&
           reading.offers_unsubscribing();
}

// Adds up evidence and deducts for other kinds of mail. A known sender's receipt with a price (5),
// period (10), payment (20), renewal (35), a named subscription (20) and the sender (5) comes to
// 95.
detect::Score weigh(const Reading& reading, const Receipt& receipt, bool has_period)
{
    const auto& text = reading.text;
    // Such a mail is strong evidence, so wording that would sink another one, such as an advert
    // below the receipt, costs it less.
    const bool renewed_and_paid = receipt.renewal && receipt.payment;
    const bool named_in_subject = SUBSCRIPTION_WORDS.matches(reading.subject) || RENEWAL_WORDS.matches(reading.subject);

    detect::Score score;
    score.add_if(receipt.price.has_value(), 5);
    score.add_if(receipt.next.has_value(), 10);
    score.add_if(has_period, 10);
    score.add_if(receipt.failed && receipt.priced_period(), 15);
    score.add_if(receipt.failed || receipt.repriced, 30);
    score.add_if(receipt.payment, 20);
    score.add_if(receipt.renewal, 35);
    score.add_if(receipt.covers_a_range() || receipt.names_subscription, 20);
    score.add_if(named_in_subject, 10);
    score.add_if(receipt.range.has_value(), 15);
    score.add_if(reading.sender != nullptr, 5);

    score.add_if(ONE_OFF.matches(text), renewed_and_paid && receipt.priced_period() ? -10 : -50);
    // An advertising subject costs 60 and the text is then not tested, so the two deductions never
    // add up.
    if (PROMOTION.matches(reading.subject))
        score.add(-60);
    else
        score.add_if(PROMOTION.matches(text), renewed_and_paid ? -10 : -35);
    score.add_if(FREE_PLAN.matches(text), -50);
    score.add_if(!renewed_and_paid && phrases::TRIAL.matches(text), -50);
    // Four or more prices with a period look like a list of plans rather than one charge.
    score.add_if(receipt.prices_with_period >= 4 || phrases::NEWSLETTER.matches(text), -40);
    score.add_if(is_list_mail(reading, receipt, named_in_subject), -50);
    return score;
}

// A high score can come from wording alone, so something concrete is required too. A numbered
// receipt needs a period, a next charge or a failed payment, as a price by itself could be a
// single purchase.
bool says_enough(const Reading& reading, const Receipt& receipt, bool has_period)
{
    if (has_period || receipt.next || receipt.failed)
        return true;
    return !receipt.numbered && (receipt.price || reading.sender || SUBSCRIPTION_WORDS.matches(reading.subject));
}

detect::Finding build_finding(const Reading& reading, double confidence, detect::Level level)
{
    return {.service = merchant_name(reading),
            .cancel_url = extract::cancel_link(reading.mail),
            .confidence = confidence,
            .kind = TrialKind::subscription,
            .level = level};
}

/// A wallet's receipt never says that the payment recurs, but a known service's usually does, monthly.
detect::Finding guess_from_wallet(const catalogue::Service& service, const Money& price, Day day)
{
    return {.service = service.name,
            .price = price,
            .confidence = 0.6,
            .started_on = day,
            .ends_on = add_months(day, 1),
            .kind = TrialKind::subscription,
            .level = detect::Level::probable,
            .billing_period = BillingPeriod::monthly};
}

// Below 50 nothing is reported; from 70, with a plausible price and no failed payment, the finding
// is certain. The period is worked out first because it counts towards the score.
std::optional<detect::Finding> running_subscription(const Reading& reading, const Receipt& receipt)
{
    const auto period = period_of(reading, receipt);
    const auto score = weigh(reading, receipt, period.has_value());
    if (!score.reaches(50) || !says_enough(reading, receipt, period.has_value()))
        return std::nullopt;

    const auto price = receipt.price ? std::optional{receipt.price->amount} : std::nullopt;
    // A charge that failed paid for nothing, and its date is the deadline to pay, not the next charge.
    const bool certain = score.reaches(70) && plausible_price(price) && !receipt.failed;
    auto finding =
        build_finding(reading, score.confidence(), certain ? detect::Level::certain : detect::Level::probable);
    finding.price = price;
    finding.billing_period = period;
    // Returns before the end date is set, because the next date is here the day from which the new
    // price applies. Without one, the mail's day stands in.
    if (receipt.repriced && !receipt.payment) {
        finding.price_from = receipt.next.value_or(reading.day);
        return finding;
    }
    if (receipt.failed) {
        finding.payment_failed = true;
        return finding;
    }
    finding.ends_on = receipt.next;
    finding.ends_stated = receipt.next.has_value();
    if (receipt.payment) {
        finding.started_on = reading.day;
        // With no stated date the end is reckoned from the payment: a monthly charge on 3 May
        // gives 3 June, and ends_stated remains false.
        if (!receipt.next && period)
            finding.ends_on = core::add_period(*period, reading.day);
    }
    return finding;
}

} // namespace

std::optional<detect::Finding> find_subscription(const Reading& reading)
{
    if (extract::skip_message(reading.mail) || TAX_INVOICE.matches(text::trim(reading.mail.subject)))
        return std::nullopt;

    // Most mail ends here, before its amounts and dates are read.
    RECEIPT_WORDS.answer_for(reading.text);
    Receipt receipt{reading};
    const auto* const wallet_merchant = paid_through_wallet(reading);
    // Only the service itself tells of a new price for a plan that the mail need not name.
    const bool names_one =
        receipt.names_subscription || receipt.renewal || (receipt.repriced && reading.sender != nullptr);
    // A numbered subject or a wallet payment is enough to read on even if no subscription is
    // named.
    if (!names_one && !receipt.failed && !receipt.numbered && !wallet_merchant)
        return std::nullopt;

    receipt.read_details(reading);
    // Once a price carries a period the mail says more than a wallet receipt does, and the monthly
    // guess is not used.
    if (wallet_merchant && receipt.price && receipt.prices_with_period == 0)
        return guess_from_wallet(*wallet_merchant, receipt.price->amount, reading.day);
    // Now that the details are known, a mail that names no subscription must have a numbered
    // receipt with a price and date range, or a failed payment whose price has a period.
    if (!names_one && !receipt.covers_a_range() && !(receipt.failed && receipt.priced_period()))
        return std::nullopt;
    // Only the opening is searched, since advice on cancelling further down does not mean that the
    // subscription has ended.
    if (const auto head = reading.head(300); ENDED.matches(head) || phrases::CANCELLED.matches(head))
        return build_finding(reading, 0.9, detect::Level::cancelled);
    return running_subscription(reading, receipt);
}

} // namespace keldora::subs
