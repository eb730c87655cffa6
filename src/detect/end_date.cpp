/*
 * Picks, from the dates found in a text, the one on which a trial ends or a charge falls. Each
 * date becomes a `Candidate` with the words before and after it in its sentence. It is first ruled
 * out if those words speak of a start or a negation, and then graded by how clearly they speak of
 * an end or a charge. `find_end` keeps the highest grade, and the earliest date in the text among
 * equals.
 */
#include "detect/end_date.hpp"

#include "base/text.hpp"
#include "detect/dates.hpp"
#include "detect/sentence.hpp"

#include <algorithm>

namespace keldora::dates {
namespace {

using pattern::Pattern;
using pattern::Window;

// Long stems stand without word boundaries, so "charge" also covers "charged" and "charges". Short
// words need them, or "bill" would be found in "billion".
constinit const Pattern CHARGE_WORDS{
    R"(charge|\bbill(?:s|ed|ing)?\b|\bdue\b|fällig|zahlst|kostet|\bbuchen\b|verrechne|beitrag|se cobrar|se debita|facturar|)"
    R"(चार्ज|भुगतान|बिलिंग|خصم|تحصيل|يحتسب|سيحتسب|يسحب|سيسحب|يتجدد|سيتجدد|يجدد|تجدد|debitar|debitad|débité|)"
    R"(first (?:payment|billing) date|starting|we'll take|will take|cargo|débito|cobro|renews?|converts?|)"
    R"(rolls? (?:in|over )?to|kicks? in|carr(?:y|ies) on at|continues? (?:at|as)|next billing|entra no|)"
    R"(entra en vigor|poursuivr|jahresabo beginnt|abo beginnt|mensualidad|first payment|)"
    R"(payment (?:is )?due|next payment|subscription (?:will )?(?:begin|start)|cobrad|cobran|cobrar|)"
    R"(passas? a (?:pago|pagar|custar|ser pag)|aplica-se|renova|renueva|primeiro pagamento|primer pago|)"
    R"(pr[ée]l[èe]v|débit|factur|renouvel|premier paiement|abgebucht|berechnet|abbuch|buchen wir|)"
    R"(verlängert|erste zahlung|belast|custará|passará a custar|costará|coûtera)"};

// "By" counts only at the end of the window, right before the date, so that "by email" earlier in
// the sentence says nothing.
constinit const Pattern END_WORDS{
    R"(\bends?\b|ending|\bwraps? up\b|\bconcludes?\b|\bruns out\b|\bfinish(?:es|ing)?\b|expir|until|)"
    R"(\btill\b|\bthrough\b|cancel (?:before|by)|\bby(?: the)?\W{0,2}$|before|termina|acaba|finaliza|vence|\baté\b|hasta|)"
    R"(antes d|jusqu|\bfin\b|\bfim\b|avant|termine|endet|\bende\b|\bbis\b|läuft|vor dem|enden|testende|)"
    R"(schluss|ablauf|caduca|dura hasta|finishes|is on until|تنتهي|ينتهي|ستنتهي|سينتهي|انتهاء|حتى|نهاية|)"
    R"(الى غاية|\bقبل\b|khatam|खत्म|समाप्त|पूर[ाी]|start of your paid)"};

// These mark a day that something began, was sent or was updated. They rule a date out when they
// are the nearest of the three kinds of words before it.
constinit const Pattern START_WORDS{
    R"(started|\bplaced\b|date of purchase|begins?\b|began|start(?:s)? (?:on|date)|signed up|order date|)"
    R"(\bsent\b|joined|iniciad|começou|início|comenz|empez|inicio|commenc|début|begonnen|gestartet|beginn|)"
    R"(testbeginn|inicio del|شروع|शुरू हुआ|copyright|©|updated)"};

constinit const Pattern TRIAL_WORDS{
    R"(trial|evaluation|teste|avalia|experiment|experiência|prueba|essai|probe|test|ट्रायल|परीक्षण|फ्री|मुफ्त|)"
    R"(تجرب|تجريبي|مجان)"};

// What stands directly before a date.
constinit const Pattern NEGATION{
    R"(\b(?:instead of|rather than|not|was|statt|anstatt|au lieu du?|en vez del?|em vez de)(?: on| the|)"
    R"( dem| am| el)?\W*$)"};
constinit const Pattern PAYMENT{
    R"(\b(?:due|paid|pay|total|charged?|pagar|payer|fällig|zahlen|pago|montant|importe)\W{0,3}$)"};
// Used only against "today": "starting today" names no end, even with an end word earlier in the
// sentence.
constinit const Pattern SINCE{R"(\b(?:ab|from|desde|a partir de|à (?:partir|compter) d'?|starting|begins?|seit)\W*$)"};
// Not enough alone: `says` also wants a charge word after the date or an amount near it, as in
// "from 5 June €4.99".
constinit const Pattern STARTING{
    R"(\b(?:from|as of|starting|a partir d[eo]|a partir del?|desde(?: el)?|dès le|à (?:partir|compter) du|)"
    R"(depois d[eo]|después del?|après le|ab(?: dem)?|\bابتداء من(?: يوم| تاريخ)?|\bمن)\W*$)"};
constinit const Pattern PREPOSITION{R"((?:^|[\s(])(?:on|am|el|le|em|no dia|a|في|وفي يوم|في يوم|يوم)\s+$)"};

// What stands directly after one.
constinit const Pattern ZERO_AMOUNT{R"(^\W{0,4}(?:[a-z]{2,3}\$?)? ?[€$£₹]? ?0(?:[.,]00)?\b)"};
constinit const Pattern AMOUNT{
    R"(^\W{0,3}(?:für |it's |to |por |à )?(?:[€$£] ?\d|\d+(?:[.,]\d\d)? ?(?:€|\$|£|chf|eur)))"};
constinit const Pattern HINDI_CHARGE{
    R"(^ ?(?:से|को|के बाद|ko|se|ke baad)\b[^.]{0,80}(?:₹|\$|\brs\b|भुगतान|चार्ज|शुल्क|बिल|प्लान|\bcharge\b))"};
constinit const Pattern HINDI_END{R"(^ ?(?:तक|tak)\b|^ ?(?:रात|को|ko)\b[^.]{0,60}(?:खत्म|समाप्त|पूर[ाी]|khatam|\bend\b)|)"
                                  R"(^[^.]{0,40}(?:खत्म|समाप्त) हो)"};

constinit const Pattern AMOUNT_WITH_PERIOD{
    R"((?:[€$£¥]|\beur\b|\busd\b|\bgbp\b)[\d., ]{0,14}(?:[a-z]{3} )?(?:/|\bper\b|\ba (?:week|month|year)|)"
    R"(\bpor\b|\bao\b|\bal\b|\bpar\b|\bpro\b|\bim\b))"};

// The order is the ranking: `find_end` compares these with `>`, so a new value must go in at its
// proper strength.
enum class Says { nothing, perhaps, ends, charges };

/// Where the last of the words ends; 0 when there is none.
std::size_t last_end(const Pattern& words, Window window)
{
    const auto found = words.find_all(window);
    return found.empty() ? 0 : found.back().end;
}

/// A date with the words around it.
class Candidate {
public:
    // The far window is for Hindi, where the verb comes late and the patterns allow up to 80
    // characters before it.
    Candidate(const pattern::Text& text, const FoundDate& date)
        : span_{text.window(date.start, date.end)},
          before_{sentence::before(text, date.start, 110)},
          after_{sentence::after(text, date.end, 60)},
          far_after_{sentence::after(text, date.end, 130)},
          charge_word_{last_end(CHARGE_WORDS, before_)},
          end_word_{last_end(END_WORDS, before_)},
          start_word_{last_end(START_WORDS, before_)}
    {}

    [[nodiscard]] bool is_ruled_out(bool is_today) const
    {
        // All three positions come from the same window, so the greatest belongs to the word
        // nearest the date. In "started 3 May, ends 3 June", "started" rules out the first date,
        // but "ends" comes later and saves the second.
        if (NEGATION.matches(before_) || start_word_ > std::max(charge_word_, end_word_))
            return true;
        // "Today" is in nearly every mail: paid today, 0.00 due today, starting today.
        return is_today &&
               (end_word_ == 0 || PAYMENT.matches(before_) || ZERO_AMOUNT.matches(after_) || SINCE.matches(before_));
    }

    [[nodiscard]] Says says(bool text_names_a_trial) const
    {
        // Goes first, so that a charge word earlier in the sentence can't turn "3 days left" into
        // a day of payment.
        if (counts_a_trial_down(text_names_a_trial))
            return Says::ends;
        // A charge word wins over an end word, whichever is nearer. The tie matters: in
        // "subscription will begin", the charge phrase and the start word end at the same place,
        // and it counts as a charge.
        if ((charge_word_ > 0 && start_word_ <= charge_word_) || HINDI_CHARGE.matches(far_after_))
            return Says::charges;
        if (HINDI_END.matches(far_after_))
            return Says::ends;

        const bool charge_follows = CHARGE_WORDS.matches(after_);
        if (STARTING.matches(before_) && (charge_follows || has_amount()))
            return Says::charges;
        // Words after a date may belong to something else, so the date must open the statement:
        // "On 5 June you'll be charged" or "5 June: first payment".
        if (charge_follows && (heads_a_line() || PREPOSITION.matches(before_)))
            return Says::charges;
        if (end_word_ > 0)
            return Says::ends;
        // Related words only after the date are weak evidence, which wins only when no other date
        // has better.
        return charge_follows || END_WORDS.matches(after_) ? Says::perhaps : Says::nothing;
    }

private:
    [[nodiscard]] bool counts_a_trial_down(bool text_names_a_trial) const
    {
        // The first form speaks for itself. "3 days left" may be about a sale, so the text must
        // name a trial somewhere. The Hindi and Arabic forms also match a plain "in 3 days", so
        // they need a trial word close by.
        return DAYS_REMAINING.matches(span_) ||
               (text_names_a_trial && (UNITS_LEFT.matches(span_) || UNITS_REMAIN.matches(span_))) ||
               (HINDI_ARABIC_COUNTDOWN.matches(span_) && (TRIAL_WORDS.matches(before_) || TRIAL_WORDS.matches(after_)));
    }

    [[nodiscard]] bool has_amount() const
    {
        return AMOUNT_WITH_PERIOD.matches(after_) || AMOUNT_WITH_PERIOD.matches(before_) || AMOUNT.matches(after_);
    }

    [[nodiscard]] bool heads_a_line() const
    {
        const auto rest = text::trim_start(after_.str());
        return rest.starts_with(':') || rest.starts_with('-');
    }

    Window span_;
    Window before_;
    Window after_;
    Window far_after_;
    // These must stay declared after `before_`: members are initialised in the order of
    // declaration, and `last_end` reads that window.
    std::size_t charge_word_;
    std::size_t end_word_;
    std::size_t start_word_;
};

} // namespace

std::optional<EndDate> find_end(const pattern::Text& text, Day today)
{
    return find_end(text, find_all(text, today), today);
}

// `found` must come from this same `text`, because its offsets cut the windows. The result is
// empty when no date gets a grade above `nothing`.
std::optional<EndDate> find_end(const pattern::Text& text, std::span<const FoundDate> found, Day today)
{
    const bool names_a_trial = TRIAL_WORDS.matches(text);
    std::optional<EndDate> best;
    Says best_says = Says::nothing;
    for (const FoundDate& date : found) {
        // Both limits are inclusive: today and the last day of the horizon still count.
        if (date.day < today || date.day > today + horizon)
            continue;
        const Candidate candidate{text, date};
        if (candidate.is_ruled_out(date.day == today))
            continue;
        // Strictly greater, so the first of equals stays. With "Trial ends 5 June. You are charged
        // on 6 June.", the first date gives `ends`, then the second gives `charges` and replaces
        // it.
        if (const Says says = candidate.says(names_a_trial); says > best_says) {
            best = {date.day, says == Says::charges};
            best_says = says;
        }
    }
    return best;
}

} // namespace keldora::dates
