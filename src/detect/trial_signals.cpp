/*
 * Reads a mail in two steps: `Facts` takes out the end, the length and the price, and
 * `read_signals` weighs them against phrase patterns to judge whether the mail is evidence of the
 * reader's own trial. The signals build on one another, so the order in which they are filled
 * matters: `has_trial_signal` reads a `Signals` that is still being filled. A sign that something
 * has begun rules out both an offer and a renewal.
 */
#include "detect/trial_signals.hpp"

#include "base/text.hpp"
#include "detect/currencies.hpp"
#include "detect/dates.hpp"
#include "detect/phrases.hpp"

#include <algorithm>

namespace keldora::extract {
namespace {

using namespace phrases;

// Only what has begun: "je commence" and "शुरू करें" are the buttons of an advert, which call to begin.
constinit const Pattern STARTED{
    R"(\b(?:has started|has begun|is active|activated|begins today|starts today|starting today|)"
    R"(you've unlocked|you have activated|has been activated|have started|are live|is live|is on until|)"
    R"(ont commencé|démarre aujourd'hui|commence aujourd'hui|sont activés|est activé|ya comenzaron|)"
    R"(comenzaron|hoy (?:empieza|comienza)|activamos|freigeschaltet|ist aktiv|)"
    R"(शुरू हो (?:गया|गई|गए|चुका|चुकी)|शुरू हुआ|शुरू हुई|एक्टिव (?:है|हो गया|हो गई)|एक्टिवेट (?:हो|कर दिया)|)"
    R"(चालू (?:है|हो गया|हो गई)|بدات|تم تفعيل|(?:تجربتك|فترتك|عضويتك|اشتراكك) (?:\w+ )?سارية|)"
    R"(you'll be charged|will be charged|han comenzado|ha comenzado|has activado|começou|começaram|)"
    R"(começa hoje|ativad[oa]|ativámos|está a decorrer|a commencé|commence (?:dès|maintenant|le|ce)|)"
    R"(commencent (?:aujourd'hui|dès|maintenant)|ha empezado|han empezado|empieza hoy|läuft ab heute|)"
    R"((?:beginnt|startet) (?:heute|jetzt)|begonnen|gestartet|aktiviert)\b)"};

// What says that the reader started something: an offer, an invitation or a call for volunteers says none of it.
constinit const Pattern SIGNED_UP{
    R"(\b(?:you(?:'ve| have) (?:signed up|subscribed|joined|registered|started)|thanks? (?:you )?for (?:signing up|)"
    R"(joining|subscribing|starting)|for your account|te has (?:registrado|suscrito|apuntado)|te registraste|)"
    R"(você (?:se )?(?:assinou|inscreveu|registou|registrou|aderiu)|(?:te|se) (?:inscreveste|registaste)|)"
    R"(vous (?:vous )?(?:êtes|es) (?:inscrit|abonné)e?s?|tu t'es (?:inscrit|abonné)e?|du hast dich (?:angemeldet|)"
    R"(registriert)|sie haben sich (?:angemeldet|registriert))\b|आपने (?:साइन अप|सदस्यता ली|रजिस्टर)|)"
    R"(لقد (?:اشتركت|سجلت|بدات)|شكرا (?:على|ل) ?(?:اشتراكك|تسجيلك|انضمامك))"};

// The free word must come first and the "until" word within 20 characters, with no full stop or
// line break between: "free for 14 days until 3 May" matches, with 13 characters between the two.
constinit const Pattern FREE_UNTIL{
    R"(\b(?:free|gr[aá]tis|gratuit[oa]?|gratuitement|kostenlos|sin pagar|sem pagar|)"
    R"(مجانا)\b[^.\n]{0,20}(?:\buntil\b|\btill\b|\bthrough\b|\bحتى\b|\baté\b|\bhasta\b|\bjusqu|\bbis\b))"};

// The outer group keeps the alternatives together where `TRIAL_ENDS` splices them in. "testphase"
// counts as a trial here, a bare "test" does not.
constexpr std::string_view TRIAL_NOUNS =
    R"((?:trial|evaluation|teste|avaliação|experiência|experimental|prueba|essai|probe\w+|test(?:phase|)"
    R"(zeitraum|zugang|version|periode|ende)|ट्रायल|परीक्षण|अवधि|تجربتك|فترتك|الفترة|التجريبية))";

constexpr std::string_view ENDING_VERBS =
    R"((?:ends?|expires?|nearly over|finishes|termina\w*|acaba|expira|chega ao fim|vence|finaliza|)"
    R"(se termine|prend fin|touche à sa fin|endet|läuft|caduca|खत्म|समाप्त|تنتهي|ينتهي|ستنتهي|سينتهي))";

// Noun and verb may come in either order, at most 60 characters apart, so "expires soon: your
// trial" matches as well as "trial ends". The doubled braces are `fmt`'s way to write literal
// ones, which leaves `{0,60}` for the regex.
constinit const Pattern TRIAL_ENDS{[] {
    return fmt::format(R"(\b{0}\b[^.\n]{{0,60}}\b{1}\b|\b{1}\b[^.\n]{{0,60}}\b{0}\b)", TRIAL_NOUNS, ENDING_VERBS);
}};

bool is_list_address(std::string_view address)
{
    // Without an "@" the whole string is taken. "newsletter" counts anywhere in the local part,
    // the other words only as all of it: "newsletter-de@" is a list address, "news-de@" is not.
    const auto local_part = text::lower(address.substr(0, address.find('@')));
    return text::contains(local_part, "newsletter") ||
           text::is_one_of(local_part, {"news", "marketing", "promo", "promotions", "offers", "deals"});
}

bool has_priced_period(const Facts& facts)
{
    return facts.price && facts.price->period;
}

// A date alone is not enough: it must be one that charges, or have a price and a length, ending
// words or a priced "free until" beside it.
bool end_confirmed(const pattern::Text& text, const Facts& facts)
{
    return facts.end && (facts.end->charges || (facts.price && facts.length) || TRIAL_ENDS.matches(text) ||
                         (has_priced_period(facts) && FREE_UNTIL.matches(text)));
}

bool begins_free(const pattern::Text& text, const Facts& facts, bool paid_like)
{
    return FREE_TODAY.matches(text) ||
           (!paid_like && (ZERO_AMOUNT.matches(text) || (facts.length && FREE_WORDS.matches(text))));
}

bool has_trial_signal(const pattern::Text& text, const Facts& facts, const Signals& signals, bool paid_like)
{
    if (paid_like || signals.renewal || signals.offer || signals.issue || (!facts.end && !facts.length))
        return false;
    if (signals.invitation_in_subject && !signals.started)
        return false;

    // A first payment with a known end shows both that the time before it is free and that it will
    // cost, and it outweighs an invitation in the text. It still needs `is_the_readers`.
    const bool first_charge = facts.end && FIRST_PAYMENT.matches(text);
    const bool free = signals.has_trial_word || first_charge || ZERO_AMOUNT.matches(text) || FREE_WORDS.matches(text);
    const bool will_cost =
        first_charge || CANCEL_BEFORE.matches(text) || (has_priced_period(facts) && PRICE_AFTER.matches(text));
    const bool is_the_readers = WELCOME.matches(text) || (signals.has_trial_word && facts.end);
    return free && will_cost && is_the_readers && (!signals.invitation || signals.started || first_charge);
}

} // namespace

Facts::Facts(const detect::Reading& reading)
    : end{dates::find_end(reading.text, reading.dates(), reading.day)},
      price{prices::find_price(reading.text, prices::currency_of_sender(reading.mail.from_address))}
{
    const auto stated = dates::stated_length(reading.text);
    if (!stated)
        return;
    length = stated->length;
    // Two ranges overlap when each starts before the other ends; ranges that only touch do not. In
    // "ends in 3 days", a date at 5 to 14 and a length at 8 to 14 give 5 < 14 and 8 < 14, so the
    // length counts down.
    length_counts_down = std::ranges::any_of(
        reading.dates(), [&](const auto& date) { return date.start < stated->end && stated->start < date.end; });
}

Signals read_signals(const detect::Reading& reading, const Facts& facts)
{
    const auto& text = reading.text;
    Signals is;
    is.has_trial_word = TRIAL.matches(text);
    is.started = STARTED.matches(text);
    is.running_in_subject = TRIAL_RUNNING.matches(reading.subject);
    is.invitation_in_subject = is_promotion(reading.subject);
    is.receipt_in_subject = RECEIPT.matches(reading.subject);
    is.offer = !is.started && OFFER.matches(text);
    is.invitation = is.offer || is_promotion(text);
    is.renewal = !is.started && RENEWAL.matches(text);

    const bool running = TRIAL_RUNNING.matches(text);
    const bool confirmed = end_confirmed(text, facts);
    // A story in an issue may well say that something "has begun".
    const bool issue = NEWSLETTER.matches(text);
    const bool paid = PAID.matches(text);
    const bool paid_like = paid || is.receipt_in_subject;

    is.free_start = facts.end && facts.end->charges && facts.price && !is.offer && !issue && !is.renewal &&
                    begins_free(text, facts, paid_like);
    is.issue = issue;
    is.list_address = is_list_address(reading.mail.from_address);
    // Needs the trial-word, started, offer, invitation, renewal and issue fields to be set
    // already; one filled later would be read as false.
    is.trial_signal = has_trial_signal(text, facts, is, paid_like);

    const bool plain = is.free_start || is.trial_signal;
    // A renewal is enough by itself. Otherwise a running trial with a confirmed end is no receipt;
    // without that confirmation a receipt in the subject still outweighs `running`, while `PAID`
    // in the text does not.
    is.receipt_like =
        is.renewal || (!plain && !(running && confirmed) && (is.receipt_in_subject || (paid && !running)));
    is.evidence =
        plain || (running && !is.offer && !is.issue) ||
        (!is.invitation && !is.receipt_like && (YOUR_TRIAL.matches(text) || (is.has_trial_word && confirmed)));
    // An advert, too, speaks of "your trial" and when it ends.
    is.readers_own = is.started || SIGNED_UP.matches(text) ||
                     (!is.invitation && (running || WELCOME.matches(text) || YOUR_TRIAL.matches(text)));
    return is;
}

} // namespace keldora::extract
