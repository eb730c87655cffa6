/*
 * Sends mails as services write them in several languages through the detection rules and the
 * engine, and compares what is left in the database with a short text. A `Mail` row becomes a
 * `MailMessage`, the rules turn that into a finding, the finding is committed as a page of one
 * mail, and `outcome` reads records, payments and alerts back. The clock is moved to each mail's
 * own day first, because what the rules and the merge decide depends on the present moment. Tests
 * that run many rows empty the tables before each row, so that no row sees what another one left.
 */
#include "detect/analyze.hpp"
#include "detect/sender.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

/// Mail as the rules read it, merged as a scan merges it.
class MailInLanguages : public EngineFixture {
protected:
    // `text` owns its characters because one test composes it at run time, while the views must
    // point at something that outlives the row, which here are string literals. The default `to`
    // is the address that `to_the_reader` takes for the reader's own.
    struct Mail {
        std::string_view on;
        std::string_view from;
        std::string_view subject;
        std::string text;
        std::string_view to = "me@example.org";
    };

    /// Lets time pass until the mail comes, and merges what the rules find in it.
    void receive(const Mail& mail) { ASSERT_TRUE(receive_any(mail)) << mail.subject; }

    /// The same for a mail in which the rules may find nothing; false then.
    bool receive_any(const Mail& mail)
    {
        // A mail of "2026-12-04" is sent at 09:00 UTC and read at 12:00 the same day, so it lies
        // in the past but its trial has only begun. The fixture's clock starts on 19 December, so
        // such a row moves it back, and one of January moves it forward.
        const auto sent = utc(fmt::format("{} 09:00", mail.on));
        clock.jump_to(sent + std::chrono::hours{3});
        // The running number keeps the ids of two mails of one day apart, as in "2026-12-04-1" and
        // "2026-12-04-2". It isn't reset between the rows of a table, so no id comes twice within
        // a test.
        MailMessage message{
            .id = fmt::format("{}-{}", mail.on, ++count),
            .from_address = std::string{mail.from},
            .subject = std::string{mail.subject},
            .text = mail.text,
            .to = std::string{mail.to},
            .received = sent,
            // Every mail here is the service's own, and its receiving side proved it.
            .authentication = {fmt::format("mx.example.org; dkim=pass header.d={}", extract::domain_of(mail.from))},
            .plain_sender = true,
            .to_owner = mail.to == "me@example.org"};
        // This has to come before the analysis, so that the rules and the merge see the same
        // recipients and the same address reached.
        message = to_the_reader(std::move(message));
        // The rules get the manual clock's time rather than the machine's, so a row gives the same
        // result on whatever day the tests run.
        auto finding = detect::analyze(message, Reach::subscriptions, clock.utc_now());
        if (!finding)
            return false;
        // The message may be moved only now, since the rules had to read it first. A mail without
        // a finding has returned by then, so nothing is committed for it and the cursor stays as
        // it was.
        const std::vector<engine::FoundMail> page{{std::move(message), std::move(*finding)}};
        // The cursor "place" is the same for each mail, as nothing here fetches mail from the
        // inbox and continues from it.
        must(engine.commit_page(inbox, page, "place"));
        return true;
    }

    /// What each mail alone leaves in the records.
    void expect_each(std::span<const std::pair<Mail, std::string_view>> cases)
    {
        // `mail` is bound by reference, and `expected` is compared as a whole, so a surplus
        // record, payment or alert fails the row just as a missing one does.
        for (const auto& [mail, expected] : cases) {
            // The row 'settings' has to stay, because it holds what the fixture's constructor
            // configured, subscriptions among it. The other rows of that table are the engine's
            // own notes, such as 'alerts', and would carry over into the next case.
            must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
            // Whether the rules found something isn't checked here: an expected "" is met both by
            // a mail without a finding and by a finding that the merge leaves without a record.
            std::ignore = receive_any(mail);
            EXPECT_EQ(outcome(), expected) << mail.subject;
        }
    }

    /// Every record as "kind status end price".
    std::string outcome()
    {
        // The parts stand in a fixed order: records, then payment totals, then alerts. A
        // subscription paid twice whose price rose reads "subscription active 2027-02-03 €15.99, 2
        // paid, dearer!", and an empty database gives "".
        std::vector<std::string> parts;
        for (const Trial& record : records()) {
            auto& part = parts.emplace_back(fmt::format("{} {}", name_of(record.kind), name_of(record.status)));
            // The year is kept, as the mails run over New Year: 2026-12-18 and 2027-01-04 both
            // occur as ends.
            if (record.ends_on)
                part += ' ' + iso::format(*record.ends_on);
            if (const auto price = money::of_trial(record))
                part += ' ' + money::format(*price);
        }
        // `state()` returns a temporary, and naming its member directly in the loop's head keeps
        // it alive until the loop ends. Reaching `paid` through a further function call on it
        // would not necessarily do so.
        for (const engine::PaidSummary& paid : state().paid)
            parts.push_back(fmt::format("{} paid", paid.count));
        // Whatever isn't `Charged` is shown as "dearer!", so a further kind of alert would need a
        // word of its own here.
        for (const engine::Alert& alert : state().alerts)
            parts.emplace_back(std::holds_alternative<engine::Alert::Charged>(alert.what) ? "charged!" : "dearer!");
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    // Counts the mails of one test. Each test gets a new fixture, and with it an empty database
    // and a count from zero.
    int count = 0;
    // Connecting needs the engine and the saved settings. Both are ready, since the base class is
    // constructed completely before this member.
    SourceId inbox = connect("thunderbird");
};

// The two ends, 3 and 27 January, are 24 days apart, which is near enough for a mail to move the
// end of a record it matches. With euros in one mail and rupees in the other, the second must
// start a record of its own and leave the first one's date and price alone.
TEST_F(MailInLanguages, TwoTrialsOfOneServiceInTwoCurrenciesAreTwoRecords)
{
    // "4,99 €" has a decimal comma and the sign behind the number, and is expected as €4.99.
    receive({"2026-12-04", "prime@amazon.es", "Tu prueba gratuita de Amazon Prime",
             "Tu prueba gratuita termina el 3 de enero de 2027. Después pagarás 4,99 € al mes."});
    receive({"2026-12-28", "prime@amazon.in", "आपका Prime Video ट्रायल शुरू हो गया है",
             "आपका निःशुल्क ट्रायल 27 जनवरी 2027 को समाप्त होगा। उसके बाद ₹299 प्रति माह।"});
    EXPECT_EQ(outcome(), "trial active 2027-01-03 €4.99, trial active 2027-01-27 ₹299");
}

// Each language goes through the same story: two monthly receipts, then a notice of a higher
// price. The receipts may set price, next charge and payment count, the notice only the price.
TEST_F(MailInLanguages, ReceiptsSetTheNextChargeAndAPriceChangeOnlyThePrice)
{
    // `next` is a format pattern whose {} takes the date of the next charge, so one row serves
    // both receipts. `paid` and `raised` are the prices expected before and after the notice, in
    // the form that `money::format` gives them: "39.99 SAR" in the mail becomes "SAR 39.99".
    struct Case {
        std::string_view language;
        std::string_view subject;
        std::string_view amount, next;
        std::string_view notice_subject, notice;
        std::string_view paid, raised;
    };
    // Each notice names the new price and the old one, in that order, together with the day of the
    // change. A rule that took the last amount it met would leave the price as it was and fail the
    // second check.
    const std::vector<Case> cases{
        {"German", "Deine Zahlung bei Netflix", "Betrag: 13,99 €", "Nächstes Abrechnungsdatum: {}",
         "Änderung deines Netflix-Preises",
         "Ab dem 22. Januar 2027 beträgt dein Preis 15,99 € pro Monat (bisher 13,99 €).", "€13.99", "€15.99"},
        {"English", "Your payment to Netflix", "Amount: £10.99", "Next billing date: {}", "An update to your price",
         "From 22 January 2027 your price will be £12.99 a month (previously £10.99).", "£10.99", "£12.99"},
        {"Portuguese", "O seu pagamento à Netflix", "Valor: 9,99 €", "Próxima cobrança: {}", "Novo preço da Netflix",
         "A partir de 22 de janeiro de 2027, o seu preço passará a 11,99 € por mês (antes 9,99 €).", "€9.99", "€11.99"},
        {"Spanish", "Tu pago a Netflix", "Importe: 12,99 €", "Próximo cobro: {}", "Nuevo precio de Netflix",
         "A partir del 22 de enero de 2027 tu precio pasará a 14,99 € al mes (antes 12,99 €).", "€12.99", "€14.99"},
        {"French", "Votre paiement à Netflix", "Montant : 13,49 €", "Prochain prélèvement : {}",
         "Évolution du tarif de Netflix",
         "À compter du 22 janvier 2027, votre prix passera à 15,49 € par mois (auparavant 13,49 €).", "€13.49",
         "€15.49"},
        {"Hindi", "Netflix को आपका भुगतान", "राशि: ₹649", "अगली बिलिंग तिथि: {}", "Netflix की कीमत में बदलाव",
         "22 जनवरी 2027 से आपकी कीमत ₹799 प्रति माह होगी (पहले ₹649)।", "₹649", "₹799"},
        {"Arabic", "دفعتك إلى Netflix", "المبلغ: 39.99 SAR", "تاريخ الفوترة التالي: {}", "تغيير في سعر Netflix",
         "اعتبارًا من 22 يناير 2027 سيصبح سعرك 44.99 SAR شهريًا (سابقًا 39.99 SAR).", "SAR 39.99", "SAR 44.99"},
    };
    // The amount and the next date stand on lines of their own, as in a receipt. fmt checks a
    // literal pattern while compiling, and since this one comes out of the table, it has to be
    // passed through `fmt::runtime`.
    const auto paid = [](const Case& it, std::string_view on, std::string_view next) {
        return Mail{on, "info@account.netflix.com", it.subject,
                    fmt::format("{}\n{}", it.amount, fmt::format(fmt::runtime(it.next), next))};
    };
    for (const Case& it : cases) {
        // Without this the languages would share one Netflix subscription, and the second row
        // would start with the payments and the price of the first.
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        // The date is written with the day first in each row, the English one included, so
        // 03.01.2027 has to be read as 3 January and not as 1 March.
        receive(paid(it, "2026-12-03", "03.01.2027"));
        receive(paid(it, "2027-01-03", "03.02.2027"));
        // The second receipt must move the one record on, from 3 January to 3 February, and not
        // add another. "2 paid" shows that both receipts were counted as its payments.
        EXPECT_EQ(outcome(), fmt::format("subscription active 2027-02-03 {}, 2 paid", it.paid)) << it.language;
        receive({"2027-01-10", "info@account.netflix.com", it.notice_subject, std::string{it.notice}});
        // The next charge must still be 3 February, not 22 January, the day from which the new
        // price holds. The count stays at two because a notice is no payment, and the rise from
        // €13.99 to €15.99 in the German row raises the alert.
        EXPECT_EQ(outcome(), fmt::format("subscription active 2027-02-03 {}, 2 paid, dearer!", it.raised))
            << it.language;
    }
}

// These mails say that the trial has begun, which is what lets a single mail make an active record
// without asking the user.
TEST_F(MailInLanguages, AServicesOwnTrialRunsInTheWordsOfEachLanguage)
{
    // Where a length is given too, it agrees with the stated end: 14 days from 4 December are 18
    // December, and four weeks are 1 January. The length comes in figures, in words and inside
    // compounds, and the Portuguese row names the end only as the date after which the price
    // applies. A price without a currency code has to be settled as well: "29 ريال" is expected as
    // SAR 29.
    const std::pair<Mail, std::string_view> cases[] = {
        {{"2026-12-04", "service@rtlplus.de", "Willkommen! Dein Gratis-Test läuft",
          "Hallo Jana,\n\nschön, dass du da bist! Dein 14-tägiger Gratis-Test von RTL+ Premium läuft ab heute und "
          "endet am 18.12.2026. Danach kostet RTL+ Premium 6,99 € im Monat, wenn du nicht vorher kündigst.\n\n"
          "Dein RTL+ Team\n\nNewsletter abbestellen"},
         "trial active 2026-12-18 €6.99"},
        {{"2026-12-04", "service@rtlplus.de", "Dein RTL+ Premium ist startklar",
          "Hallo Jana,\n\ndein Probemonat hat begonnen: Serien, Filme und Live-TV ohne Werbung. Dein Probemonat "
          "endet am 4. Januar 2027. Danach 6,99 €/Monat, monatlich kündbar."},
         "trial active 2027-01-04 €6.99"},
        {{"2026-12-04", "hallo@lesefuchs.de", "Deine vierwöchige Testphase beginnt",
          "Willkommen bei Lesefuchs! Deine vierwöchige Testphase ist jetzt aktiv. Sie endet am 01.01.2027. Danach "
          "kostet dein Abo 9,99 € pro Monat. Du kannst jederzeit kündigen."},
         "trial active 2027-01-01 €9.99"},
        {{"2026-12-04", "no-reply@deezer.com", "Seus 3 meses grátis começaram",
          "Olá, Ana!\n\nSeus 3 meses grátis do Deezer Premium começaram hoje. Depois de 4 de março de 2027, a "
          "assinatura custará R$ 21,90 por mês. Cancele quando quiser.\n\nDescadastrar"},
         "trial active 2027-03-04 R$21.90"},
        {{"2026-12-04", "hola@filmin.es", "Tu mes de prueba ha empezado",
          "Hola, Lucía:\n\nBienvenida a Filmin. Tu mes de prueba ha empezado hoy y termina el 4 de enero de 2027. A "
          "partir de esa fecha pagarás 7,99 € al mes. Puedes darte de baja cuando quieras.\n\nDarse de baja"},
         "trial active 2027-01-04 €7.99"},
        {{"2026-12-04", "bienvenue@canalplus.fr", "Vos deux mois offerts commencent",
          "Bonjour Claire,\n\nBienvenue sur Canal+ ! Vos deux mois offerts commencent aujourd'hui et prennent fin le "
          "4 février 2027. Ensuite, votre abonnement sera de 19,99 € par mois, sauf résiliation avant cette date."
          "\n\nSe désabonner"},
         "trial active 2027-02-04 €19.99"},
        {{"2026-12-04", "care@hotstar.in", "आपकी 7 दिन की मुफ़्त सदस्यता शुरू हो गई है",
          "नमस्ते राहुल,\n\nआपकी 7 दिन की मुफ़्त सदस्यता आज से शुरू हो गई है। यह 11 दिसंबर 2026 को खत्म होगी, उसके "
          "बाद ₹299 प्रति माह लिए जाएंगे। आप कभी भी रद्द कर सकते हैं।"},
         "trial active 2026-12-11 ₹299"},
        {{"2026-12-04", "vip@shahid.net", "بدأت تجربتك المجانية لمدة شهرين",
          "مرحباً أحمد،\n\nبدأت تجربتك المجانية لمدة شهرين في شاهد VIP. تنتهي التجربة في 4 فبراير 2027، وبعدها سيتم "
          "خصم 29 ريال شهرياً. يمكنك الإلغاء في أي وقت."},
         "trial active 2027-02-04 SAR 29"},
    };
    expect_each(cases);
}

// The rows have what marks a real trial mail: words for trying, a date, and often a price per
// month. The Spanish study offers 14 days, names 20 December and pays 300 € a month, yet must
// leave no record, not even a question.
TEST_F(MailInLanguages, AnotherSenseOfTrialIsNoTrial)
{
    // What is tried or sampled here is a medicine, a lesson, a cream or a case in court, and some
    // rows add "cancel anytime" or an unsubscribe line. A rule that counts such signs without
    // looking at what the trial is of would fail here.
    const std::pair<Mail, std::string_view> cases[] = {
        {{"2026-12-04", "estudios@centroinvestigacion.es", "Participe en nuestro ensayo clínico",
          "Estimado/a paciente:\n\nBuscamos voluntarios para un ensayo clínico sobre un nuevo tratamiento para la "
          "migraña. El estudio incluye 14 días de prueba del medicamento, sin coste para usted. Inscripciones hasta "
          "el 20 de diciembre de 2026. Recibirá una compensación de 300 € al mes por las visitas.\n\nDarse de baja"},
         ""},
        {{"2026-12-04", "estudos@hospitalnorte.pt", "Convite: estudo clínico sobre diabetes",
          "Olá,\n\nEstamos a recrutar voluntários para um ensaio clínico. O período de teste gratuito do novo "
          "medicamento dura 30 dias. Inscrições até 15 de dezembro de 2026. Cada voluntário recebe 50 € por mês."},
         ""},
        {{"2026-12-04", "studien@klinikum-nord.de", "Teilnehmer für klinische Studie gesucht",
          "Für unsere klinische Studie zu einem neuen Asthmaspray suchen wir Probanden. Die 14-tägige Testphase ist "
          "kostenlos, Anmeldung bis 18.12.2026. Sie erhalten eine Aufwandsentschädigung von 250 € pro Monat."},
         ""},
        {{"2026-12-04", "info@yogalibre.fr", "Votre cours d'essai gratuit vous attend",
          "Bonjour,\n\nRéservez votre cours d'essai gratuit de yoga avant le 20 décembre 2026. Ensuite, l'abonnement "
          "illimité est à 39 € par mois, résiliable à tout moment.\n\nSe désabonner"},
         ""},
        {{"2026-12-04", "court@justice.example", "Jury summons: the trial begins December 14, 2026",
          "You have been selected for jury service. The trial begins on December 14, 2026 and may last 14 days. "
          "Jurors are paid $40 per day."},
         ""},
        {{"2026-12-04", "hello@glowbox.example", "Your free sample is waiting",
          "Claim your free trial-size sample of our night cream before December 20, 2026. After that, join the "
          "GlowBox club for $19.99/month. Cancel anytime.\n\nUnsubscribe"},
         ""},
        {{"2026-12-04", "info@musikschule.example", "Deine kostenlose Probestunde Gitarre",
          "Buche jetzt deine kostenlose Probestunde bis zum 20.12.2026. Danach kostet der Unterricht 89 € im Monat."},
         ""},
        {{"2026-12-04", "hello@coachingpro.in", "आपकी फ्री ट्रायल क्लास",
          "नमस्ते, अपनी फ्री ट्रायल क्लास 12 दिसंबर 2026 तक बुक करें। उसके बाद ₹999 प्रति माह। कभी भी रद्द करें।"},
         ""},
        {{"2026-12-04", "info@arabicacademy.example", "احجز حصتك التجريبية المجانية",
          "احجز حصتك التجريبية المجانية في أكاديمية اللغة قبل 20 ديسمبر 2026، ثم 150 ريال شهرياً. يمكنك الإلغاء في أي "
          "وقت."},
         ""},
    };
    expect_each(cases);
}

// An offer tells of a trial that the reader could start, not of one that runs. The engine may stay
// silent or ask with a detected record, but an active one would remind the reader of something
// never begun.
TEST_F(MailInLanguages, AnOfferAloneIsAtMostAQuestion)
{
    // The date is in some rows the end of the offer and in others the end of a trial started
    // today. That is why only the start of the outcome is expected, and neither date nor price is.
    const std::pair<Mail, std::string_view> cases[] = {
        {{"2026-12-04", "no-reply@spotify.com", "Try Premium free for 1 month",
          "Get 1 month of Premium for free. Offer ends December 31, 2026. After that, $10.99/month. Cancel anytime."
          "\n\nUnsubscribe"},
         "trial detected"},
        {{"2026-12-04", "hola@filmin.es", "Prueba Filmin 30 días gratis",
          "Disfruta de 30 días de prueba gratis hasta el 31 de diciembre de 2026. Después, 7,99 €/mes. Cancela "
          "cuando quieras.\n\nDarse de baja"},
         "trial detected"},
        {{"2026-12-04", "ofertas@globoplay.com.br", "Experimente 3 meses grátis do Globoplay",
          "Assine hoje e ganhe 3 meses grátis até 4 de março de 2027. Depois, R$ 24,90 por mês. Cancele quando "
          "quiser.\n\nDescadastrar"},
         "trial detected"},
        {{"2026-12-04", "offres@canalplus.fr", "Essayez Canal+ gratuitement pendant un mois",
          "Profitez d'un mois offert jusqu'au 4 janvier 2027, puis 19,99 € par mois. Sans engagement, résiliable à "
          "tout moment.\n\nSe désabonner"},
         "trial detected"},
        {{"2026-12-04", "angebote@rtlplus.de", "Jetzt 30 Tage kostenlos testen",
          "Teste RTL+ Premium 30 Tage kostenlos bis zum 03.01.2027. Danach 6,99 € im Monat, jederzeit kündbar.\n\n"
          "Abmelden"},
         "trial detected"},
        {{"2026-12-04", "offers@hotstar.in", "7 दिन का फ्री ट्रायल आज ही शुरू करें",
          "अभी साइन अप करें और 7 दिन का फ्री ट्रायल पाइए। ट्रायल 11 दिसंबर 2026 को खत्म होगा, फिर ₹299 प्रति माह। कभी भी "
          "रद्द करें।"},
         "trial detected"},
        {{"2026-12-04", "offers@shahid.net", "ابدأ تجربتك المجانية لمدة 7 أيام",
          "اشترك الآن واحصل على تجربة مجانية لمدة 7 أيام تنتهي في 11 ديسمبر 2026، ثم 29 ريال شهرياً. يمكنك الإلغاء في "
          "أي وقت."},
         "trial detected"},
    };
    // `expect_each` compares exactly, so this loop does its steps itself with a looser check: ""
    // passes, and so does "trial detected" with whatever date and price follow.
    for (const auto& [mail, expected] : cases) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        std::ignore = receive_any(mail);
        EXPECT_THAT(outcome(), testing::AnyOf("", testing::StartsWith(expected))) << mail.subject;
    }
}

// A failed payment names a price, a period and a date much as a receipt does. Taken for one, it
// would start a subscription or count money that was never charged.
TEST_F(MailInLanguages, AFailedPaymentMarksTheSubscriptionThatTheReaderHasAndMakesNone)
{
    // The dates, such as 10 December, are deadlines for new payment details, not next charges. The
    // database is empty before each row, so there is nothing that the mail could belong to.
    const std::pair<Mail, std::string_view> cases[] = {
        {{"2026-12-04", "billing@figma.com", "Your payment failed",
          "We couldn't process your payment of $45.99 for your monthly Figma Professional plan. Please update your "
          "payment method by December 10, 2026 to keep your subscription."},
         ""},
        {{"2026-12-04", "billing@figma-payments.example", "Action required: your payment failed",
          "We couldn't process your payment of $45.99 for your monthly Figma plan. Update your card by December 10, "
          "2026."},
         ""},
        {{"2026-12-04", "faturas@leituraviva.pt", "Não foi possível processar o seu pagamento",
          "Não conseguimos cobrar a mensalidade de 8,99 € da sua assinatura. Atualize os dados de pagamento até "
          "10 de dezembro de 2026."},
         ""},
        {{"2026-12-04", "pagos@cinemundo.com.mx", "No hemos podido cobrar tu suscripción",
          "No hemos podido cobrar el pago mensual de $149.00 de tu suscripción. Actualiza tu tarjeta antes del 10 "
          "de diciembre de 2026."},
         ""},
        {{"2026-12-04", "no-reply@deezer.com", "Échec de votre paiement",
          "Votre paiement de 11,99 € pour votre abonnement mensuel a été refusé. Mettez à jour votre moyen de "
          "paiement avant le 10 décembre 2026."},
         ""},
        {{"2026-12-04", "service@kochwerk.de", "Deine Zahlung ist fehlgeschlagen",
          "Wir konnten den Monatsbeitrag von 9,99 € für dein Abo nicht abbuchen. Bitte aktualisiere deine "
          "Zahlungsdaten bis zum 10.12.2026."},
         ""},
        {{"2026-12-04", "support@kahaniplus.in", "आपका भुगतान विफल रहा",
          "हम आपकी मासिक सदस्यता के लिए ₹199 का भुगतान नहीं ले पाए। कृपया 10 दिसंबर 2026 तक अपना भुगतान तरीका अपडेट करें।"},
         ""},
        {{"2026-12-04", "hello@maktaba.sa", "فشلت عملية الدفع",
          "لم نتمكن من خصم 29 ريال لاشتراكك الشهري. يرجى تحديث بيانات الدفع قبل 10 ديسمبر 2026."},
         ""},
    };
    expect_each(cases);

    // The subscription that the reader has keeps its price and its next charge.
    must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
    // The table's last row left the clock at 4 December, and this mail moves it back to 10
    // November, so the receipt is fresh when it is merged.
    receive({"2026-11-10", "billing@figma.com", "Your receipt from Figma",
             "Total paid: $45.99. Your monthly Figma Professional plan renews on December 10, 2026."});
    // Kept as text rather than spelled out, because what matters is only that the next mail
    // changes nothing in it.
    const auto before = outcome();
    // The table's first row fits this subscription exactly, with the same sender, plan and price
    // of $45.99, and it comes six days before the charge.
    std::ignore = receive_any(cases[0].first);
    // The text includes the payment count and the alerts, so a failed payment booked as a paid one
    // would show as well.
    EXPECT_EQ(outcome(), before);
    // Had the receipt left no record, both texts could be empty and equal, and the comparison
    // above would prove nothing.
    EXPECT_EQ(records().size(), 1U);
}

} // namespace
} // namespace keldora::test
