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

} // namespace
} // namespace keldora::test
