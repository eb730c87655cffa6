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
    struct Mail {
        std::string_view on;
        std::string_view from;
        std::string_view subject;
        std::string text;
        std::string_view to = "me@example.org";
    };

    /// Lets time pass until the mail comes, and merges what the rules find in it.
    void receive(const Mail& mail)
    {
        const auto sent = utc(fmt::format("{} 09:00", mail.on));
        clock.jump_to(sent + std::chrono::hours{3});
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
        message = to_the_reader(std::move(message));
        auto finding = detect::analyze(message, Reach::subscriptions, clock.utc_now());
        ASSERT_TRUE(finding) << mail.subject;
        const std::vector<FoundMail> page{{std::move(message), std::move(*finding)}};
        must(engine.commit_page(inbox, page, "place"));
    }

    /// Every record as "kind status end price".
    std::string outcome()
    {
        std::vector<std::string> parts;
        for (const Trial& record : records()) {
            auto& part = parts.emplace_back(fmt::format("{} {}", name_of(record.kind), name_of(record.status)));
            if (record.ends_on)
                part += ' ' + iso::format(*record.ends_on);
            if (const auto price = money::of_trial(record))
                part += ' ' + money::format(*price);
        }
        for (const PaidSummary& paid : state().paid)
            parts.push_back(fmt::format("{} paid", paid.count));
        for (const Alert& alert : state().alerts)
            parts.emplace_back(std::holds_alternative<Alert::Charged>(alert.what) ? "charged!" : "dearer!");
        return fmt::format("{}", fmt::join(parts, ", "));
    }

    int count = 0;
    SourceId inbox = connect("thunderbird");
};

TEST_F(MailInLanguages, TwoTrialsOfOneServiceInTwoCurrenciesAreTwoRecords)
{
    receive({"2026-12-04", "prime@amazon.es", "Tu prueba gratuita de Amazon Prime",
             "Tu prueba gratuita termina el 3 de enero de 2027. Después pagarás 4,99 € al mes."});
    receive({"2026-12-28", "prime@amazon.in", "आपका Prime Video ट्रायल शुरू हो गया है",
             "आपका निःशुल्क ट्रायल 27 जनवरी 2027 को समाप्त होगा। उसके बाद ₹299 प्रति माह।"});
    EXPECT_EQ(outcome(), "trial active 2027-01-03 €4.99, trial active 2027-01-27 ₹299");
}

TEST_F(MailInLanguages, ReceiptsSetTheNextChargeAndAPriceChangeOnlyThePrice)
{
    struct Case {
        std::string_view language;
        std::string_view subject;
        std::string_view amount, next;
        std::string_view notice_subject, notice;
        std::string_view paid, raised;
    };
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
    const auto paid = [](const Case& it, std::string_view on, std::string_view next) {
        return Mail{on, "info@account.netflix.com", it.subject,
                    fmt::format("{}\n{}", it.amount, fmt::format(fmt::runtime(it.next), next))};
    };
    for (const Case& it : cases) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        receive(paid(it, "2026-12-03", "03.01.2027"));
        receive(paid(it, "2027-01-03", "03.02.2027"));
        EXPECT_EQ(outcome(), fmt::format("subscription active 2027-02-03 {}, 2 paid", it.paid)) << it.language;
        receive({"2027-01-10", "info@account.netflix.com", it.notice_subject, std::string{it.notice}});
        EXPECT_EQ(outcome(), fmt::format("subscription active 2027-02-03 {}, 2 paid, dearer!", it.raised))
            << it.language;
    }
}

} // namespace
} // namespace keldora::test
