/*
 * Finds how long a free trial lasts from the wording of a mail. stated_length tries lengths with a
 * count first and lets is_free_period check the words around each; only if none passes does it
 * look for phrases such as "free month". trial_length gives the same answer without the position
 * in the text.
 */
#include "detect/trial_length.hpp"

#include "base/text.hpp"
#include "detect/sentence.hpp"

namespace keldora::dates {
namespace {

using pattern::Pattern;

// A count and its unit; a German compound ("vierwöchige", "14-tägiger"); or an Arabic dual, which is both.
constinit const Pattern LENGTH{
    R"(\b(\d{1,3}|five|eight|fifteen|cinco|quince|cinq|quinze|fünf|acht|fünfzehn|ثلاثة|ثلاث|سبعة|سبع|عشرة|)"
    R"(ثلاثين|اربعة|خمسة|ستة|واحد|एक|दो|तीन|चार|पांच|पाँच|छह|सात|दस|चौदह|पंद्रह|तीस|)"
    R"(one|two|three|four|six|seven|ten|fourteen|thirty|uma?|dois|duas|três|quatro|seis|sete|dez|catorze|)"
    R"(trinta|una?|dos|tres|cuatro|siete|diez|catorce|treinta|une?|deux|trois|quatre|sept|dix|quatorze|)"
    R"(trente|ein(?:en|em|er|e)?|zwei|drei|vier|sechs|sieben|zehn|vierzehn|dreißig)[- ](?:more |full |)"
    R"(free |freie[nr]? |kostenlose[nr]? |primeir[oa]s |primer[oa]s |premiers |premières |ersten )?(days?|)"
    R"(j\b\.?|dias?|días?|jours?|tage?n?|tägige[nrs]?|weeks?|semanas?|semaines?|wochen?|wöchige[nrs]?|)"
    R"(months?|mês|meses|mes|mois|monate?n?|monatige[nrs]?|दिनों|दिन|हफ्ते|हफ्तों|हफ्ता|सप्ताह|महीने|महीनों|)"
    R"(महीना|माह|din|hafte|mahine|ايام|يوما?|اسابيع|اسبوعا?|اشهر|شهور|شهرا?)\b|)"
    R"(\b(ein|zwei|drei|vier|sechs|sieben|acht|zehn|vierzehn)(tägige[nrs]?|wöchige[nrs]?|monatige[nrs]?)\b|)"
    R"((?:^|\b)(يومين|يومان|اسبوعين|اسبوعان|شهرين|شهران)\b)"};

// Mostly word stems, matched anywhere in the nearby text, so "evaluat" covers both "evaluate" and
// "evaluation".
constinit const Pattern FREE_PERIOD_WORDS{
    R"(trial|free|on us|on the house|complimentary|unlocked|full access|guest|evaluat|oferta|)"
    R"(por cuenta nuestra|por nossa conta|sem pagar|sin pagar|débourser|(?:^|[^\d.,])0[.,]00\b|nothing|no charge|)"
    R"(for the next|sin costo|sem custo|sans frais|grátis|gratis|gratuit|teste|avalia|experiment|prueba|)"
    R"(essai|offert|probe|test|kostenlos|ensaio|não paga|isen[çt]|oferecid|experiência|starting today|)"
    R"(from today|beginnend heute|ausprobieren|a partir de hoy|desde hoy|d'aujourd'hui|ab heute|ab sofort|)"
    R"(gerechnet|geschenkt|schenk|schnupper|zahlst|zahlen sie nichts|ohne kosten|for 0|für 0|cost|)"
    R"(commitment|regal|cortesía|cadeau|de premium|tester|essayer|फ्री|मुफ्त|शुल्क|ट्रायल|चार्ज नहीं|)"
    R"(नहीं देना|खुल|₹ ?0|परीक्षण|مجان|تجرب|تجريبي|ببلاش|رسوم|مقابل|هدية|من اليوم)"};

// A length that is a notice period or a guarantee.
constinit const Pattern OTHER_SENSE_BEFORE{
    R"((?:before|every|each|last|past|within|notice|antes|a cada|avant|vor|alle|money[- ]back|refund|)"
    R"(guarantee)\W*$)"};
// Tied to the start of the words that follow, as its counterpart is to the end of those before:
// "30 days notice" is refused, but a "notice" later in the sentence does no harm.
constinit const Pattern OTHER_SENSE_AFTER{
    R"(^[ -]*(?:money[- ]back|refund|before|after|notice|antes|avant|vorher|vor|left|remaining|ago))"};

// Each alternative captures the unit, or a phrase containing it, in a group of its own; the caller
// relies on this to tell weeks from months.
constinit const Pattern FREE_MONTH_OR_WEEK{
    R"(\b(?:free|first) (month|week)\b|\b(mês|mes) (?:grátis|gratis|gratuito)\b|\b(mois) (?:gratuit|)"
    R"(offert)\b|\b(?:kostenlose[nr]?|gratis) ?(monat)\b|\b(probemonat|testmonat|gratismonat)\b|)"
    R"(\b(mois|semaine) d'essai\b|\b(mes|semana) de prueba\b|\b(?:schnupper|probe|test|gratis)(monat|woche)\b|)"
    R"(\bfirst (month|week) (?:is )?(?:free|on us|)"
    R"(costs? nothing)\b|\bprimer (mes) (?:es )?(?:de regalo|gratis)\b|\b(un mois|un mes) (?:à partir|)"
    R"(desde|a partir)|\b(mes|semana|semaine) (?:gratis|gratuit[oae]|offerte?)\b|निः?शुल्क (सप्ताह|महीना)|)"
    R"((?:لمدة |ك )?(اسبوع|شهر)(?:ك)? (?:كامل|التجريبي|المجاني|مجاني)|(?:ال)(شهر|اسبوع) الاول|لمدة (اسبوع|)"
    R"(شهر)\b|\b(semana|mês) (?:experimental|gratuita|de (?:teste|experiência|oferta))\b|)"
    R"(\bprimeir[oa] (semana|mês)\b[^.\n]{0,28}\b(?:grátis|gratuit[oa]|não pagas?|por nossa conta|)"
    R"(oferecid[oa])\b)"};

// Looks up to 40 bytes to either side within the sentence. One word of being free on either side
// is enough, but another sense next to the length overrules it: "free for 30 days" passes, "free
// returns within 30 days" does not.
bool is_free_period(const pattern::Text& text, const pattern::Match& length)
{
    const auto before = sentence::before(text, length.start, 40);
    const auto after = sentence::after(text, length.end, 40);
    return (FREE_PERIOD_WORDS.matches(before) || FREE_PERIOD_WORDS.matches(after)) &&
           !OTHER_SENSE_BEFORE.matches(before) && !OTHER_SENSE_AFTER.matches(after);
}

} // namespace

std::optional<StatedLength> stated_length(const pattern::Text& text)
{
    for (const auto& match : LENGTH.find_all(text)) {
        // The first group that took part tells the form: 1 for a count and unit, 3 for a German
        // compound, 5 for an Arabic dual. In "vierwöchige" group 3 is "vier" and group 4 is
        // "wöchige".
        const auto group = match.first_group();
        const auto count = number_value(match[group]);
        // The unit follows its count by one group, except in a dual, where a single word gives
        // both.
        const auto unit = match[group == 5 ? 5 : group + 1];
        // The limit is on the count, whatever the unit. A length that fails is passed over and the
        // next one tried, so a notice period does not hide a trial stated later.
        if (count && *count >= 1 && *count <= 365 && is_free_period(text, match))
            return StatedLength{length_of(*count, unit), match.start, match.end};
    }

    // The surrounding words are not checked here, because the phrase is matched as a whole.
    const auto uncounted = FREE_MONTH_OR_WEEK.find(text);
    if (!uncounted)
        return std::nullopt;
    const auto unit = text::lower((*uncounted)[uncounted->first_group()]);
    // What is not a week counts as a month, which takes in captures such as "probemonat" and "un
    // mois".
    const bool week = text::is_one_of(unit, {"week", "woche", "semana", "semaine", "اسبوع", "सप्ताह"});
    // A week becomes seven days, while a month stays a calendar month, whose number of days
    // depends on the start.
    return StatedLength{week ? Length{7} : Length{1, Length::Unit::months}, uncounted->start, uncounted->end};
}

std::optional<Length> trial_length(const pattern::Text& text)
{
    const auto stated = stated_length(text);
    return stated ? std::optional{stated->length} : std::nullopt;
}

} // namespace keldora::dates
