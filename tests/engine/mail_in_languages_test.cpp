#include "detect/analyze.hpp"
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
        std::string_view text;
        std::string_view to = "me@example.org";
    };

    /// Lets time pass until the mail comes, and merges what the rules find in it.
    void receive(const Mail& mail)
    {
        const auto sent = utc(fmt::format("{} 09:00", mail.on));
        clock.jump_to(sent + std::chrono::hours{3});
        MailMessage message{.id = fmt::format("{}-{}", mail.on, ++count),
                            .from_address = std::string{mail.from},
                            .subject = std::string{mail.subject},
                            .text = std::string{mail.text},
                            .to = std::string{mail.to},
                            .received = sent};
        auto finding = detect::analyze(message, true, clock.utc_now());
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
        Mail first;
        Mail second;
        Mail notice;
    };
    const std::vector<Case> cases{
        {"German",
         {"2026-12-03", "info@mailer.netflix.com", "Deine Zahlung bei Netflix",
          "Betrag: 13,99 €\nNächstes Abrechnungsdatum: 03.01.2027"},
         {"2027-01-03", "info@mailer.netflix.com", "Deine Zahlung bei Netflix",
          "Betrag: 13,99 €\nNächstes Abrechnungsdatum: 03.02.2027"},
         {"2027-01-10", "info@mailer.netflix.com", "Änderung deines Netflix-Preises",
          "Ab dem 22. Januar 2027 beträgt dein Preis 15,99 € pro Monat (bisher 13,99 €)."}},
    };
    for (const auto& [language, first, second, notice] : cases) {
        must(store.execute("DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
        receive(first);
        receive(second);
        EXPECT_EQ(outcome(), "subscription active 2027-02-03 €13.99, 2 paid") << language;
        receive(notice);
        EXPECT_EQ(outcome(), "subscription active 2027-02-03 €15.99, 2 paid, dearer!") << language;
    }
}

} // namespace
} // namespace keldora::test
