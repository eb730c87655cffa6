/*
 * Checks, one language to a test, that the readers of dates, phrases and prices understand mail in
 * English, Portuguese, Spanish, French, German, Hindi and Arabic. A test fills in one table, and
 * expect_reads sends each text of it through detect::normalise and then to the reader that the
 * table names. Dates without a year, and weekdays, count from one fixed day, so the results do not
 * move with the clock. The two tests at the end hold single phrase lists to sentences that must
 * match and others, much like them, that must not.
 */
#include "base/iso_time.hpp"
#include "detect/dates.hpp"
#include "detect/mail_text.hpp"
#include "detect/phrases.hpp"
#include "detect/prices.hpp"
#include "detect/sentence.hpp"
#include "detect/subscription_phrases.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using pattern::Text;

/// A Tuesday.
constexpr Day today{std::chrono::year{2026} / 3 / 10};

/// Day N of month N of 2027, for each month.
constexpr std::string_view each_month = "2027-01-01 2027-02-02 2027-03-03 2027-04-04 2027-05-05 2027-06-06 "
                                        "2027-07-07 2027-08-08 2027-09-09 2027-10-10 2027-11-11 2027-12-12 ";
/// The coming Sunday to Saturday; the coming Tuesday is a week off.
constexpr std::string_view each_weekday =
    "2026-03-15 2026-03-16 2026-03-17 2026-03-11 2026-03-12 2026-03-13 2026-03-14 ";

/// What a mail says, each told by the reader that the detector asks.
enum class Says {
    trial,        ///< A trial or free period.
    subscription, ///< A subscription, membership or plan.
    renewal,      ///< It renews, or there is a next payment.
    next,         ///< The words before a date make it the next charge.
    valid_until,  ///< The term of an offer.
    start_now,    ///< An advert's call to begin.
    try_once,     ///< An invitation to try something once, which is no trial.
};

// The table for one language. Its views point at string literals, which live as long as the
// program, so a table can be built inside the call that reads it.
struct Language {
    // The expected days stand in the order found, each in ISO form with one blank after it, so
    // "2027-09-09 " needs its last blank. An empty string means that no date may be read in the
    // text at all.
    std::vector<std::pair<std::string_view, std::string_view>> dates; ///< Written, and the days read.
    // A sentence has to satisfy the reader named beside it and no more: nothing here checks that
    // the other readers stay silent about it, so one sentence may well match several.
    std::vector<std::pair<Says, std::string_view>> sentences;
    /// An amount marked as the earlier price, then the one charged.
    std::pair<std::string_view, std::string_view> previously;
};

// Joins all the days into one string, so that a single comparison checks their number, their order
// and their values. A date found twice shows up twice, and one missed leaves a visible gap.
std::string days_in(const Text& text)
{
    std::string days;
    for (const auto& date : dates::find_all(text, today))
        days += iso::format(date.day) + ' ';
    return days;
}

// Finds the dates first and then judges only the words in front of the first one, since NEXT_WORDS
// is about what leads up to a date. A text without a date is never the next charge, whatever its
// words.
bool next_charge_words(const Text& text)
{
    const auto found = dates::find_all(text, today);
    // The test for emptiness has to stay on the left of &&, because front() may not be called when
    // nothing was found.
    return !found.empty() && subs::NEXT_WORDS.matches(sentence::before(text, found.front().start, 70));
}

bool says(Says what, const Text& text)
{
    // There is no default label, so a compiler that warns of unhandled enumerators can point at a
    // kind that was added to Says without a reader.
    switch (what) {
    case Says::trial: return phrases::TRIAL.matches(text);
    case Says::subscription: return subs::SUBSCRIPTION_WORDS.matches(text);
    case Says::renewal: return subs::RENEWAL_WORDS.matches(text);
    case Says::next: return next_charge_words(text);
    case Says::valid_until: return phrases::OFFER.matches(text);
    case Says::start_now: return phrases::is_promotion(text);
    case Says::try_once: return phrases::NOT_A_PURCHASE.matches(text);
    }
    // Reached only by a value that is no enumerator. A kind without its own case would end here
    // too, and each of its sentences would then fail.
    return false;
}

/// Reads each text as the detector does: normalised first, so that other digits and letter forms count.
void expect_reads(const Language& language)
{
    // EXPECT lets the loop go on after a failure, so one run shows every text of the table that is
    // misread, each with the text as it was written.
    for (const auto& [written, days] : language.dates) {
        // The normalised string has a name of its own so that it lives longer than the Text built
        // on it.
        const auto normalised = detect::normalise(written);
        EXPECT_EQ(days_in(Text{normalised}), days) << written;
    }
    for (const auto& [what, sentence] : language.sentences) {
        const auto normalised = detect::normalise(sentence);
        // An enum class has no printed form, so a failure shows its number: 0 for trial, up to 6
        // for try_once.
        EXPECT_TRUE(says(what, Text{normalised})) << static_cast<int>(what) << ": " << sentence;
    }
    const auto normalised = detect::normalise(language.previously.first);
    const auto price = prices::find_price(Text{normalised});
    // Without a price the empty string is compared, so a miss fails the check and does not touch
    // an empty optional. Amounts are compared as money::format writes them: "8,99 €" in a mail
    // comes back as "€8.99".
    EXPECT_EQ(price ? money::format(price->amount) : "", language.previously.second) << language.previously.first;
}

// Full and short month names have to give the same twelve days. A bare weekday counts only with
// words that point ahead: "next Tuesday" is 17 March, as the fixed day is a Tuesday itself, while
// "fell on Tuesday" gives nothing.
TEST(English, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // In "Thursday, December 5" the day and month decide. In 2026 that day is a Saturday, yet
    // 2026-12-05 is expected, and the weekday adds no second date. The two sentences for try_once
    // use "trial" for a class and for a court case.
    expect_reads({
        .dates = {{"1 January 2027, 2 February 2027, 3 March 2027, 4 April 2027, 5 May 2027, 6 June 2027, "
                   "7 July 2027, 8 August 2027, 9 September 2027, 10 October 2027, 11 November 2027, 12 December 2027",
                   each_month},
                  {"Jan. 1, 2027, Feb. 2, 2027, Mar. 3, 2027, Apr. 4, 2027, May 5, 2027, Jun. 6, 2027, Jul. 7, 2027, "
                   "Aug. 8, 2027, Sept. 9, 2027, Oct. 10, 2027, Nov. 11, 2027, Dec. 12, 2027",
                   each_month},
                  {"next Sunday, next Monday, next Tuesday, next Wednesday, next Thursday, next Friday, next Saturday",
                   each_weekday},
                  // News tell of days gone by as well.
                  {"Shares fell on Tuesday", ""},
                  {"renew your listing by Thursday, December 5", "2026-12-05 "}},
        .sentences = {{Says::trial, "Your 14-day free trial starts today"},
                      {Says::subscription, "Manage your membership in your account"},
                      {Says::renewal, "Your plan will renew automatically each month"},
                      {Says::next, "Next billing date: 10 April 2026"},
                      {Says::valid_until, "Offer valid until 31 March"},
                      {Says::start_now, "Start now"},
                      {Says::try_once, "Book a free trial class with one of our coaches"},
                      {Says::try_once, "Jury summons: the trial begins on Monday"}},
        .previously = {"Previously $7.99, now $9.99", "$9.99"},
    });
}

// Weekdays are written here with and without "-feira", and "terca" and "sabado" without their
// marks, since people leave both out. The seven must still come out as the coming Sunday to
// Saturday.
TEST(Portuguese, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // The trial sentences give their length as a figure, "3 meses", and as a word, "dois meses".
    // In the price pair the comma is the decimal sign and the symbol comes last, so "8,99 €" must
    // be read as 8.99 and not as 899.
    expect_reads({
        .dates = {{"1 de janeiro de 2027, 2 de fevereiro de 2027, 3 de março de 2027, 4 de abril de 2027, "
                   "5 de maio de 2027, 6 de junho de 2027, 7 de julho de 2027, 8 de agosto de 2027, "
                   "9 de setembro de 2027, 10 de outubro de 2027, 11 de novembro de 2027, 12 de dezembro de 2027",
                   each_month},
                  {"1 jan. 2027, 2 fev. 2027, 3 mar. 2027, 4 abr. 2027, 5 mai. 2027, 6 jun. 2027, 7 jul. 2027, "
                   "8 ago. 2027, 9 set. 2027, 10 out. 2027, 11 nov. 2027, 12 dez. 2027",
                   each_month},
                  {"no domingo, na segunda-feira, na terca, na quarta-feira, na quinta, na sexta-feira, no sabado",
                   each_weekday}},
        .sentences = {{Says::trial, "O teu período experimental de 30 dias começou"},
                      {Says::trial, "Seus 3 meses grátis começaram"},
                      {Says::trial, "Ganhe dois meses de oferta"},
                      {Says::subscription, "Gerir a tua assinatura"},
                      {Says::renewal, "A assinatura é renovada automaticamente todos os meses"},
                      {Says::next, "Próxima cobrança: 10 abr. 2026"},
                      {Says::valid_until, "Promoção válida até 31 de março"},
                      {Says::start_now, "Experimente já"},
                      {Says::try_once, "A tua aula experimental gratuita está marcada"},
                      {Says::try_once, "Peça já a sua amostra grátis"}},
        .previously = {"Antes era 6,99 €, agora 8,99 €", "€8.99"},
    });
}

// "mar" is short for March in "3 mar. 2027" but means the sea in "el mar Mediterráneo", which must
// give no date. "setiembre" is a second accepted spelling of September.
TEST(Spanish, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // The weekday row puts the word that points ahead on either side of the day: "el próximo
    // lunes", but "el jueves que viene". "clase de prueba" and "ensayo clínico" hold words that
    // also speak of trials, yet here they mean a lesson and a medical study.
    expect_reads({
        .dates = {{"1 de enero de 2027, 2 de febrero de 2027, 3 de marzo de 2027, 4 de abril de 2027, "
                   "5 de mayo de 2027, 6 de junio de 2027, 7 de julio de 2027, 8 de agosto de 2027, "
                   "9 de septiembre de 2027, 10 de octubre de 2027, 11 de noviembre de 2027, 12 de diciembre de 2027",
                   each_month},
                  {"1 ene. 2027, 2 feb. 2027, 3 mar. 2027, 4 abr. 2027, 5 may. 2027, 6 jun. 2027, 7 jul. 2027, "
                   "8 ago. 2027, 9 sept. 2027, 10 oct. 2027, 11 nov. 2027, 12 dic. 2027",
                   each_month},
                  {"9 de setiembre de 2027", "2027-09-09 "},
                  {"este domingo, el próximo lunes, hasta el martes, este miercoles, el jueves que viene, "
                   "el próximo viernes, antes del sábado",
                   each_weekday},
                  {"el mar Mediterráneo", ""}},
        .sentences = {{Says::trial, "Tu prueba gratuita de 7 días ha comenzado"},
                      {Says::trial, "Tu mes de prueba ha empezado"},
                      {Says::trial, "Tres meses gratis con tu plan"},
                      {Says::subscription, "Tu suscripción a Cinemundo"},
                      {Says::renewal, "Tu suscripción se renueva automáticamente cada mes"},
                      {Says::next, "Próximo cobro: 10 abr. 2026"},
                      {Says::valid_until, "Oferta válida hasta el 31 de marzo"},
                      {Says::start_now, "Empieza ya"},
                      {Says::try_once, "Ven a probar una clase de prueba gratis"},
                      {Says::try_once, "Participe en nuestro ensayo clínico"}},
        .previously = {"Antes 6,99 €, ahora 8,99 €", "€8.99"},
    });
}

// The first of a month is written "1er" in the short forms. The row without accents names 2
// February and 12 December twice each, in full and shortened, and expects both entries: equal days
// are not merged.
TEST(French, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // "ven., 15/04" starts with Friday, although 15 April 2026 is a Wednesday, so the figures
    // decide. In the sentence for the next charge a weekday stands between the words and the date,
    // and the words must still be found before it.
    expect_reads({
        .dates = {{"1 janvier 2027, 2 février 2027, 3 mars 2027, 4 avril 2027, 5 mai 2027, 6 juin 2027, "
                   "7 juillet 2027, 8 août 2027, 9 septembre 2027, 10 octobre 2027, 11 novembre 2027, 12 décembre 2027",
                   each_month},
                  {"1er janv. 2027, 2 févr. 2027, 3 mars 2027, 4 avr. 2027, 5 mai 2027, 6 juin 2027, 7 juil. 2027, "
                   "8 août 2027, 9 sept. 2027, 10 oct. 2027, 11 nov. 2027, 12 déc. 2027",
                   each_month},
                  {"2 fevrier 2027, 2 fevr. 2027, 8 aout 2027, 12 decembre 2027, 12 dec. 2027",
                   "2027-02-02 2027-02-02 2027-08-08 2027-12-12 2027-12-12 "},
                  {"dimanche prochain, d'ici lundi, jusqu'à mardi, ce mercredi, jeudi prochain, avant vendredi, "
                   "dès samedi",
                   each_weekday},
                  {"ven., 15/04", "2026-04-15 "}},
        .sentences = {{Says::trial, "Votre essai gratuit de 30 jours a commencé"},
                      {Says::trial, "Vos deux mois offerts commencent"},
                      {Says::subscription, "Gérer votre abonnement"},
                      {Says::renewal, "Votre abonnement sera reconduit chaque mois"},
                      {Says::next, "Prochain prélèvement : ven. 10 avr. 2026"},
                      {Says::valid_until, "Offre valable jusqu'au 31 mars"},
                      {Says::start_now, "Je commence mon essai"},
                      {Says::try_once, "Venez découvrir le yoga avec un cours d'essai gratuit"},
                      {Says::try_once, "Recevez votre échantillon gratuit"}},
        .previously = {"Auparavant 7,99 €, désormais 9,99 €", "€9.99"},
    });
}

// A full stop follows the day number here, and often the short month as well, and neither may end
// the date. "Jänner" and "Feber" are the Austrian names, and "Maerz" is March typed without the
// umlaut.
TEST(German, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // "14.04." has no year and ends in a full stop, and is read as 14 April 2026. Compound words
    // carry the meaning in the sentences: "Probemonat" is a trial, while "Probetraining" and
    // "Schnupperstunde" are single visits.
    expect_reads({
        .dates = {{"1. Januar 2027, 2. Februar 2027, 3. März 2027, 4. April 2027, 5. Mai 2027, 6. Juni 2027, "
                   "7. Juli 2027, 8. August 2027, 9. September 2027, 10. Oktober 2027, 11. November 2027, "
                   "12. Dezember 2027",
                   each_month},
                  {"1. Jan. 2027, 2. Feb. 2027, 3. Mrz. 2027, 4. Apr. 2027, 5. Mai 2027, 6. Jun. 2027, 7. Jul. 2027, "
                   "8. Aug. 2027, 9. Sept. 2027, 10. Okt. 2027, 11. Nov. 2027, 12. Dez. 2027",
                   each_month},
                  {"1. Jänner 2027, 2. Feber 2027, 3. Maerz 2027", "2027-01-01 2027-02-02 2027-03-03 "},
                  {"nächsten Sonntag, ab Montag, bis Dienstag, diesen Mittwoch, kommenden Donnerstag, "
                   "endet am Freitag, nächsten Samstag",
                   each_weekday},
                  {"Fr., 14.04.", "2026-04-14 "}},
        .sentences = {{Says::trial, "Jetzt 30 Tage kostenlos testen"},
                      {Says::trial, "Willkommen! Dein Gratis-Test läuft"},
                      {Says::trial, "Dein Probemonat hat begonnen"},
                      {Says::subscription, "Ihr Abo bei Lesewelt"},
                      {Says::renewal, "Ihr Abo verlängert sich automatisch jeden Monat"},
                      {Says::next, "Nächste Abbuchung: Fr., 10. Apr. 2026"},
                      {Says::valid_until, "Angebot gültig bis 31. März"},
                      {Says::start_now, "Jetzt starten"},
                      {Says::try_once, "Vereinbare dein kostenloses Probetraining"},
                      {Says::try_once, "Komm zu einer Schnupperstunde Yoga"},
                      {Says::try_once, "Teilnehmer für klinische Studie gesucht"}},
        .previously = {"Vorher 7,99 €, jetzt 9,99 €", "€9.99"},
    });
}

// The first row has Devanagari digits, which detect::normalise turns into 0 to 9 before any reader
// sees them. The second has month names spelt with a written-out "m", as in सितम्बर beside सितंबर.
TEST(Hindi, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // The short forms end in the Devanagari abbreviation sign or in a plain full stop. They leave
    // out March, May and June, so the expected list has nine days. In the price pair the amount
    // charged is the lower one, ₹149 after ₹199, so the choice cannot rest on which is larger.
    expect_reads({
        .dates = {{"१ जनवरी २०२७, २ फ़रवरी २०२७, ३ मार्च २०२७, ४ अप्रैल २०२७, ५ मई २०२७, ६ जून २०२७, ७ जुलाई २०२७, "
                   "८ अगस्त २०२७, ९ सितंबर २०२७, १० अक्टूबर २०२७, ११ नवंबर २०२७, १२ दिसंबर २०२७",
                   each_month},
                  {"9 सितम्बर 2027, 10 अक्तूबर 2027, 11 नवम्बर 2027, 12 दिसम्बर 2027",
                   "2027-09-09 2027-10-10 2027-11-11 2027-12-12 "},
                  {"1 जन॰ 2027, 2 फ़र॰ 2027, 4 अप्रै॰ 2027, 7 जुल॰ 2027, 8 अग॰ 2027, 9 सित॰ 2027, 10 अक्टू॰ 2027, "
                   "11 नव॰ 2027, 12 दिस. 2027",
                   "2027-01-01 2027-02-02 2027-04-04 2027-07-07 2027-08-08 2027-09-09 2027-10-10 2027-11-11 "
                   "2027-12-12 "},
                  {"अगले रविवार, अगले सोमवार, इस मंगलवार, अगले बुधवार, गुरुवार तक, अगले शुक्रवार, इस शनिवार", each_weekday}},
        .sentences = {{Says::trial, "आपका 30 दिन का फ्री ट्रायल शुरू हो गया है"},
                      {Says::trial, "आपकी 7 दिन की मुफ़्त सदस्यता शुरू हो गई है"},
                      {Says::subscription, "आपकी सदस्यता की जानकारी"},
                      {Says::renewal, "आपकी सदस्यता हर महीने अपने आप रिन्यू होगी"},
                      {Says::next, "अगली बिलिंग तारीख: 10 अप्रैल 2026"},
                      {Says::valid_until, "यह ऑफ़र 31 मार्च तक वैध है"},
                      {Says::start_now, "आज ही शुरू करें"},
                      {Says::try_once, "हमारी फ्री ट्रायल क्लास में आइए"},
                      {Says::try_once, "अदालत में सुनवाई 14 दिसंबर को है"}},
        .previously = {"पहले ₹199, अब ₹149", "₹149"},
    });
}

// Month names differ between Arab countries, so four sets are tried. In the second, January and
// December share their first word, as do October and November, so only the second word tells 1
// كانون الثاني from 12 كانون الأول.
TEST(Arabic, ReadsDatesAndTheWordsOfTrialsReceiptsAndAdverts)
{
    // The dates are parted by the Arabic comma. "قال يوم الجمعة" tells of something said on Friday
    // and gives no date, while "الجمعة القادمة" is the coming one. A bare "ريال" is taken as the
    // Saudi riyal here, and is printed with its code: "SAR 29".
    expect_reads({
        .dates = {{"١ يناير ٢٠٢٧، ٢ فبراير ٢٠٢٧، ٣ مارس ٢٠٢٧، ٤ أبريل ٢٠٢٧، ٥ مايو ٢٠٢٧، ٦ يونيو ٢٠٢٧، ٧ يوليو ٢٠٢٧، "
                   "٨ أغسطس ٢٠٢٧، ٩ سبتمبر ٢٠٢٧، ١٠ أكتوبر ٢٠٢٧، ١١ نوفمبر ٢٠٢٧، ١٢ ديسمبر ٢٠٢٧",
                   each_month},
                  {"1 كانون الثاني 2027، 2 شباط 2027، 3 آذار 2027، 4 نيسان 2027، 5 أيار 2027، 6 حزيران 2027، "
                   "7 تموز 2027، 8 آب 2027، 9 أيلول 2027، 10 تشرين الأول 2027، 11 تشرين الثاني 2027، "
                   "12 كانون الأول 2027",
                   each_month},
                  {"1 جانفي 2027، 2 فيفري 2027، 4 أفريل 2027، 5 ماي 2027، 6 جوان 2027، 7 جويلية 2027، 8 أوت 2027",
                   "2027-01-01 2027-02-02 2027-04-04 2027-05-05 2027-06-06 2027-07-07 2027-08-08 "},
                  {"7 يوليوز 2027، 8 غشت 2027، 9 شتنبر 2027، 11 نونبر 2027، 12 دجنبر 2027",
                   "2027-07-07 2027-08-08 2027-09-09 2027-11-11 2027-12-12 "},
                  {"الأحد القادم، الاثنين القادم، الثلاثاء المقبل، الأربعاء القادم، حتى الخميس، الجمعة القادمة، قبل "
                   "السبت",
                   each_weekday},
                  {"قال يوم الجمعة", ""}},
        .sentences = {{Says::trial, "بدأت فترتك التجريبية المجانية"},
                      {Says::trial, "شهرين مجاناً في شاهد"},
                      {Says::subscription, "إدارة اشتراكك"},
                      {Says::renewal, "يتجدد اشتراكك تلقائياً كل شهر"},
                      {Says::next, "موعد التجديد القادم: ١٠ أبريل ٢٠٢٦"},
                      {Says::valid_until, "العرض ساري حتى ٣١ مارس"},
                      {Says::start_now, "اشترك الآن"},
                      {Says::try_once, "ندعوك لحضور حصة تجريبية مجانية"},
                      {Says::try_once, "احجز حصتك التجريبية المجانية"}},
        .previously = {"سابقاً ٣٩ ريال، الآن ٢٩ ريال", "SAR 29"},
    });
}

/// Whether the list matches each sentence as the detector reads it.
void expect_matches(const pattern::Pattern& list, std::span<const std::pair<std::string_view, bool>> cases)
{
    for (const auto& [sentence, expected] : cases) {
        const auto normalised = detect::normalise(sentence);
        // Compares with the expected answer instead of asking for a match, so the sentences that
        // must stay unmatched are checked as strictly as the others.
        EXPECT_EQ(list.matches(Text{normalised}), expected) << sentence;
    }
}

// "à partir de" stands before a price in an advert and before a date in a notice. The notice also
// contains an amount, 15,49 €, so a price somewhere in the sentence is not enough: what follows
// the phrase has to be the price.
TEST(Languages, TellAPriceThatAPlanStartsFromFromTheDayThatAPriceChanges)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"Abonnez-vous à partir de 4,99 € par mois", true},
        {"Des forfaits à partir de seulement 2,99 €", true},
        {"À partir de 2027, votre prix passera à 15,49 €", false},
    };
    expect_matches(subs::PROMOTION, cases);
}

// The verbs are close in both languages. In Hindi शुरू is in both sentences, and only "हो गया है",
// has begun, or "करें", do begin, tells them apart; in Arabic it is بدأت against the command ابدأ.
TEST(Languages, TellACallToStartFromATrialThatHasStarted)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"आपका फ्री ट्रायल शुरू हो गया है", true},
        {"आपका 30 दिन का फ्री ट्रायल अभी शुरू करें", false},
        {"بدأت تجربتك المجانية", true},
        {"ابدأ تجربتك المجانية الآن", false},
    };
    expect_matches(phrases::TRIAL_RUNNING, cases);
}

} // namespace
} // namespace keldora::test
