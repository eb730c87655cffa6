/*
 * Checks what a single mail from a service becomes once it has been read, analysed and stored.
 * Tables of mails in seven languages are turned into whole messages under the headers that Gmail
 * adds, parsed as from a Gmail inbox, analysed as a page of one and committed to the database. The
 * records that result are written as text and compared with the table's. In the tables of trials,
 * receipts and welcomes, a proved mail makes an active record, and the same mail unproved makes a
 * detected one, which is a question to the reader.
 */
#include "connectors/message/inbox.hpp"
#include "connectors/message/message.hpp"
#include "detect/proof.hpp"
#include "detect/sender.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/page_analysis.hpp"

#include <fmt/format.h>

namespace keldora::test {
namespace {

// Stands in the delivery headers, in the To line and among the inbox's own addresses. The three
// have to agree, or the mail would not be addressed to the owner of the inbox.
constexpr auto reader = "me@example.org";

/// The headers that Gmail writes on top of a mail from `domain` that came in through `relay`, as it writes them: its
/// own verdicts, once in the seal and once for the reader. No verdict at all when `proved` is false.
std::string gmail_stack(std::string_view domain, std::string_view relay, bool proved)
{
    // Written once and used twice below, so the two copies can't differ. The signature and the
    // From are the domain's own, while the envelope sender is the relay's: for brilliant.org the
    // SPF verdict speaks of em.brilliant.org.
    const auto verdicts = fmt::format(
        "mx.google.com;\n       dkim=pass header.i=@{0} header.s=s1 header.b=Xy3kLm9Q;\n       spf=pass "
        "(google.com: domain of bounces@{1} designates 203.0.113.5 as permitted sender) "
        "smtp.mailfrom=\"bounces@{1}\";\n       dmarc=pass (p=QUARANTINE sp=QUARANTINE dis=NONE) header.from={0}",
        domain, relay);
    auto stack = fmt::format(
        "Delivered-To: {0}\nReceived: by 2002:a05:7300:1e0c:b0:13b:6f01:2a8 with SMTP id q12csp1234567dyb;\n"
        "        Fri, 18 Dec 2026 01:00:07 -0800 (PST)\n",
        reader);
    if (proved)
        stack += fmt::format("ARC-Seal: i=1; a=rsa-sha256; t=1797584407; cv=none;\n        d=google.com; "
                             "s=arc-20240605;\n        b=Qm9vZ2xlQVJDc2VhbA==\nARC-Authentication-Results: i=1; {}\n",
                             verdicts);
    // Written for an unproved mail too: these lines tell which way it came, but hold no verdict on
    // its sender.
    stack += fmt::format("Return-Path: <bounces@{0}>\nReceived: from o1.{0} (o1.{0}. [203.0.113.5])\n        by "
                         "mx.google.com with ESMTPS id 6a1803df08f44-6b0c0a1b2c3si1234567a6.321.2026.12.18.01.00.06\n"
                         "        for <{1}>\n        (version=TLS1_3 cipher=TLS_AES_256_GCM_SHA384 bits=256/256);\n"
                         "        Fri, 18 Dec 2026 01:00:07 -0800 (PST)\n",
                         relay, reader);
    // The service's signature comes and goes with the verdicts. An unproved mail has neither, so
    // it carries no failed check but simply no word on its sender.
    if (proved)
        stack += fmt::format("Authentication-Results: {}\nDKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; "
                             "d={}; s=s1;\n        h=from:to:subject:date; bh=YmFzZTY0; b=c2lnbmF0dXJl\n",
                             verdicts, domain);
    return stack;
}

/// One mail, as its service writes it.
struct Sent {
    // Owned, because it is put together for each address. The subject and the body are views, so
    // the text behind them has to outlive this.
    std::string from;
    std::string_view subject;
    std::string_view body;
    /// Whether the service writes it in HTML alone, as an app store writes its receipts.
    bool html = false;
    /// Whether the reader's server proved its sender.
    bool proved = true;
};

// Puts Gmail's headers above the service's own, as a server adds its lines on top of what it
// receives. `number` goes into the Message-ID, so that two mails with the same text still have
// different ids.
std::string whole_mail(const Sent& sent, int number)
{
    const auto domain = extract::domain_of(sent.from);
    // The part of the domain that an organisation registers. For email.apple.com it is apple.com,
    // so the verdicts name apple.com and the relay is em.apple.com, while the Message-ID keeps the
    // full domain.
    const auto organisation = proof::registrable_domain(domain);
    return fmt::format("{}From: {}\nTo: {}\nSubject: {}\nDate: Fri, 18 Dec 2026 09:00:00 +0000\n"
                       "Message-ID: <{}.20261218090000@{}>\nMIME-Version: 1.0\n"
                       "Content-Type: text/{}; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n{}\n",
                       gmail_stack(organisation, "em." + organisation, sent.proved), sent.from, reader, sent.subject,
                       number, domain, sent.html ? "html" : "plain", sent.body);
}

/// A service's mail in one language, and the record that it makes.
struct Written {
    std::string_view service;
    std::string_view domain;
    std::string_view subject;
    std::string_view body;
    // What the mail makes when its sender is proved. The end is given as month and day without a
    // year, so 01-01 stands for January 1, 2027.
    std::string_view record;

    [[nodiscard]] Sent from(std::string_view local_part) const
    {
        return {.from = fmt::format("{} <{}@{}>", service, local_part, domain), .subject = subject, .body = body};
    }
};

/// What an unproved mail makes of the record: a question.
std::string asked(std::string_view record)
{
    auto question = std::string{record};
    // Turns "Brilliant active 01-01 $24.99" into "Brilliant detected 01-01 $24.99". The 8 is the
    // length of " active " with both its spaces. Without that word find returns npos and replace
    // throws std::out_of_range, so the function takes active records only.
    question.replace(question.find(" active "), 8, " detected ");
    return question;
}

/// A service's mail, read from a Gmail inbox, and found and merged as a scan finds and merges it.
class ServicesOwnMail : public EngineFixture {
protected:
    struct Case {
        std::string name;
        Sent mail;
        /// Every record as "service status end price"; empty for none.
        std::string expected;
    };

    // Takes each case the whole way by itself, from message text to stored record. Wrong records
    // are gathered and reported together, so that one run shows which languages and addresses go
    // wrong.
    void check(const std::vector<Case>& cases)
    {
        std::vector<std::string> wrong;
        // Tells the parser whose inbox this is and which provider's server received the mail, so
        // that the verdicts on top can be taken as that server's own.
        const message::Inbox gmail{.addresses = {reader}, .server = message::server_named("Google")};
        for (const auto& [name, sent, expected] : cases) {
            // Each case starts without trials and events, or its mail could be merged into the
            // record of the case before. In the settings table the row under the key 'settings'
            // stays and the others go.
            must(store.execute("DELETE FROM events; DELETE FROM trials; DELETE FROM settings WHERE key != 'settings'"));
            // `count` goes up with each mail and isn't set back between calls of check(), so the
            // Message-IDs stay unique through the whole test.
            const auto read = message::from_rfc822(whole_mail(sent, ++count), "fallback", clock.utc_now(), gmail);
            ASSERT_TRUE(read) << name;
            // New for each case, so that nothing it holds carries over from one mail to the next.
            // The reach takes in subscriptions, which is what the receipts are about.
            engine::scan::PageAnalysis analysis{judge, Reach::subscriptions};
            const auto page = analysis.analyze({to_the_reader(*read)}, clock.utc_now(), {});
            must(engine.commit_page(inbox, page, "place"));
            // Compared as one text, so a missing or a second record shows up just as a wrong date
            // or price does.
            if (auto made = shown_records(); made != expected)
                wrong.push_back(fmt::format("{}: \"{}\" where \"{}\" was expected", name, made, expected));
        }
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << cases.size() << " wrong:\n"
                                   << fmt::format("{}", fmt::join(wrong, "\n"));
    }

    /// Each mail from each of the addresses: proved, it makes its record; unproved, it asks about it.
    void check_from(std::span<const Written> mails, std::initializer_list<std::string_view> local_parts)
    {
        // Two cases for each pair of mail and address: the seven trials from seven addresses make
        // 98.
        std::vector<Case> cases;
        for (const Written& mail : mails)
            for (const auto local_part : local_parts) {
                const auto sent = mail.from(local_part);
                cases.push_back({sent.from, sent, std::string{mail.record}});
                // The same mail without its proof. The service, the date and the price must still
                // be found, and only the status changes.
                cases.push_back(
                    {sent.from + ", unproved", with(sent, [](Sent& s) { s.proved = false; }), asked(mail.record)});
            }
        check(cases);
    }

    int count = 0;
    // Brings no judge's opinion, so the records rest on the analysis alone.
    engine::NoJudge judge;
    // The one source that the pages are committed to. It stays while the cases clear what was
    // found, and the parser is told of Gmail separately.
    SourceId inbox = connect("thunderbird");
};

// Each language's trial, in words that do not say that it "has started".
constexpr Written trials[] = {
    {"Brilliant", "brilliant.org", "Your free trial starts now",
     "Hi Alex,\n\nWelcome to Brilliant Premium! Your free trial starts now: every course and every daily puzzle, "
     "on all your devices.\n\nYour trial ends on January 1, 2027. After that, Brilliant Premium renews at $24.99 "
     "per month unless you cancel before then.\n\nHappy learning,\nThe Brilliant team\n\nYou are receiving this "
     "email because you signed up for Brilliant. Unsubscribe · Privacy policy",
     "Brilliant active 01-01 $24.99"},
    {"Ubook", "ubook.com", "Seu teste grátis do Ubook Premium já está valendo",
     "Olá, Ana!\n\nSeu teste grátis de 30 dias do Ubook Premium já está valendo: audiolivros, podcasts e revistas "
     "sem limites.\n\nO teste termina em 17 de janeiro de 2027. Depois, a assinatura custa R$ 24,90 por mês. Você "
     "pode cancelar quando quiser.\n\nEquipe Ubook\n\nNão quer mais receber nossos e-mails? Descadastre-se.",
     "Ubook active 01-17 R$24.90"},
    {"Filmin", "filmin.es", "Ya puedes disfrutar de tu prueba gratuita",
     "¡Hola, Lucía!\n\nYa puedes disfrutar de tu prueba gratuita de 15 días: más de 14.000 películas y series de "
     "autor.\n\nTu prueba termina el 2 de enero de 2027. Después se cobrarán 7,99 € al mes. Puedes cancelar "
     "cuando quieras desde Mi cuenta.\n\nEl equipo de Filmin\n\nSi no quieres recibir más correos, date de baja "
     "aquí.",
     "Filmin active 01-02 €7.99"},
    {"Molotov", "molotov.tv", "Votre essai gratuit de Molotov Extra est lancé",
     "Bonjour Camille,\n\nVotre essai gratuit de 7 jours est lancé : plus de 100 chaînes et l'enregistrement "
     "illimité.\n\nVotre essai se termine le 25 décembre 2026. Ensuite, 9,99 € par mois seront prélevés, sauf "
     "résiliation de votre part avant cette date.\n\nL'équipe Molotov\n\nPour ne plus recevoir nos e-mails, "
     "désabonnez-vous.",
     "Molotov active 12-25 €9.99"},
    {"Joyn", "joyn.de", "Deine Testphase von Joyn PLUS+ läuft",
     "Hallo Jana,\n\ndeine kostenlose Testphase von Joyn PLUS+ läuft: alle Serien, Live-TV in HD und ohne "
     "Werbung.\n\nDie Testphase endet am 1. Januar 2027. Danach kostet Joyn PLUS+ 6,99 € im Monat, sofern du "
     "nicht vorher kündigst.\n\nDein Joyn-Team\n\nDu möchtest keine E-Mails mehr erhalten? Hier abmelden.",
     "Joyn active 01-01 €6.99"},
    {"ZEE5", "zee5.com", "आपका ZEE5 प्रीमियम फ्री ट्रायल तैयार है",
     "नमस्ते अमित,\n\nआपका 7 दिन का फ्री ट्रायल तैयार है। अब आप हज़ारों फ़िल्में और शो बिना विज्ञापन के देख सकते "
     "हैं।\n\nआपका ट्रायल 25 दिसंबर 2026 को समाप्त होगा। इसके बाद ₹299 प्रति माह चार्ज किया जाएगा, जब तक आप "
     "उससे पहले रद्द न करें।\n\nटीम ZEE5\n\nये ईमेल नहीं चाहिए? अनसब्सक्राइब करें।",
     "ZEE5 active 12-25 ₹299"},
    {"شاهد", "shahid.net", "تجربتك المجانية في شاهد VIP جاهزة",
     "مرحباً سارة،\n\nتجربتك المجانية لمدة ٧ أيام جاهزة، ويمكنك الآن مشاهدة المسلسلات الحصرية دون "
     "إعلانات.\n\nتنتهي فترتك التجريبية في ٢٥ ديسمبر ٢٠٢٦. بعد ذلك سيتم خصم ٢٩ ريال شهرياً ما لم تقم بالإلغاء قبل "
     "ذلك.\n\nفريق شاهد\n\nلإلغاء الاشتراك في هذه الرسائل اضغط هنا.",
     "شاهد active 12-25 SAR 29"},
};

// Some of the addresses are ones that newsletters use, and each mail ends with a way to leave the
// mailing. Neither may turn a proved trial into an advert. Dates and amounts are read as each
// language writes them: "٢٥ ديسمبر ٢٠٢٦" gives 12-25 and "R$ 24,90" gives R$24.90.
TEST_F(ServicesOwnMail, ATrialFromAnyOfTheServicesAddressesIsItsTrial)
{
    check_from(trials, {"hello", "newsletter", "newsletters", "marketing", "info", "no-reply", "news"});

    // In the catalogue, every address of a service whose domain carries nobody else's words speaks for it; of one
    // whose domain does, its news is asked about.
    const Written deezer{"Deezer", "deezer.com", "Votre essai gratuit de Deezer Premium est lancé",
                         "Bonjour Camille,\n\nVotre essai gratuit d'un mois est lancé : musique sans publicité et "
                         "écoute hors connexion.\n\nVotre essai se termine le 18 janvier 2027. Ensuite, 11,99 € par "
                         "mois seront prélevés, sauf résiliation de votre part avant cette date.\n\nPour ne plus "
                         "recevoir nos e-mails, désabonnez-vous.",
                         "Deezer active 01-18 €11.99"};
    // A span over this one mail, tried proved and unproved. Even from the newsletter address it is
    // active when proved.
    check_from({&deezer, 1}, {"newsletter"});
    const Written calm{"Calm", "calm.com", "Your free trial starts now",
                       "Welcome to Calm Premium! Your free trial starts now. Your trial ends on December 25, 2026; "
                       "after that, Calm Premium renews at $69.99 per year unless you cancel before then.\n\n"
                       "Unsubscribe",
                       "Calm detected 12-25 $69.99"};
    // Calls check() directly because the record already reads detected, although the mail is
    // proved. check_from() would pass it to asked(), which throws when it finds no " active ".
    check({{"Calm's news", calm.from("newsletters"), std::string{calm.record}}});
}

// Each language's receipt, from an address that a service also sends its news from.
constexpr Written receipts[] = {
    {"Brilliant", "brilliant.org", "Your Brilliant Premium receipt",
     "Thanks for your payment.\n\nBrilliant Premium, monthly plan\nTotal paid: $24.99\nNext billing date: January "
     "18, 2027\n\nYou are receiving this email because you signed up for Brilliant. Unsubscribe",
     "Brilliant active 01-18 $24.99"},
    {"Ubook", "ubook.com", "Recibo da sua assinatura Ubook Premium",
     "Recebemos o seu pagamento.\n\nAssinatura mensal Ubook Premium\nValor: R$ 24,90\nPróxima cobrança: 18 de "
     "janeiro de 2027\n\nNão quer mais receber nossos e-mails? Descadastre-se.",
     "Ubook active 01-18 R$24.90"},
    {"Filmin", "filmin.es", "Tu recibo de Filmin",
     "Hemos recibido tu pago.\n\nSuscripción mensual a Filmin\nImporte: 7,99 €\nPróximo cobro: 18 de enero de "
     "2027\n\nSi quieres dejar de recibir estos correos, haz clic aquí.",
     "Filmin active 01-18 €7.99"},
    {"Molotov", "molotov.tv", "Votre facture Molotov Extra",
     "Paiement reçu, merci !\n\nAbonnement mensuel Molotov Extra\nMontant : 9,99 €\nProchain prélèvement : 18 "
     "janvier 2027\n\nPour ne plus recevoir nos e-mails, désabonnez-vous.",
     "Molotov active 01-18 €9.99"},
    {"Joyn", "joyn.de", "Deine Rechnung für Joyn PLUS+",
     "Zahlung erhalten, danke!\n\nDein Abo: Joyn PLUS+, monatlich\nBetrag: 6,99 €\nNächste Zahlung: 18. Januar "
     "2027\n\nDu möchtest keine E-Mails mehr erhalten? Hier abmelden.",
     "Joyn active 01-18 €6.99"},
    {"ZEE5", "zee5.com", "आपकी ZEE5 सदस्यता रिन्यू हो गई है",
     "नमस्ते अमित,\n\nआपकी ZEE5 प्रीमियम मासिक सदस्यता 18 दिसंबर 2026 को रिन्यू हो गई है।\n\nभुगतान की गई राशि: "
     "₹299\nअगली बिलिंग तारीख: 18 जनवरी 2027\n\nये ईमेल नहीं चाहिए? अनसब्सक्राइब करें।",
     "ZEE5 active 01-18 ₹299"},
    {"شاهد", "shahid.net", "تم تجديد اشتراكك في شاهد VIP",
     "مرحباً سارة،\n\nتم تجديد اشتراكك الشهري بنجاح.\n\nالمبلغ المدفوع: ٢٩ ريال\nموعد التجديد القادم: ١٨ يناير "
     "٢٠٢٧\n\nلإلغاء الاشتراك في هذه الرسائل اضغط هنا.",
     "شاهد active 01-18 SAR 29"},
};

// The date in the record is the next payment. The Hindi receipt also names the day of the renewal,
// 18 December 2026, which must not be taken for it: the record says 01-18, from 18 January 2027.
TEST_F(ServicesOwnMail, AReceiptFromAnyOfTheServicesAddressesIsItsReceipt)
{
    // Seven receipts from five addresses, proved and unproved, make 70 cases. An address such as
    // "newsletter" must not turn a receipt into news.
    check_from(receipts, {"billing", "newsletter", "marketing", "info", "no-reply"});
}

// Each language's welcome to a trial, with a footer to leave the service's mailings and no word of a trial in its
// subject.
constexpr Written welcomes[] = {
    {"Headway", "headway.app", "Welcome to Headway Premium",
     "Hi Alex,\n\nYour 7-day free trial has started: every summary, every audio, on all your devices.\n\nYour "
     "trial ends on December 25, 2026. After that you will be charged $89.99 per year unless you cancel before "
     "then.\n\nThe Headway team\n\nDon't want these emails? Unsubscribe",
     "Headway active 12-25 $89.99"},
    {"Skeelo", "skeelo.app", "Seus 3 meses grátis começaram",
     "Olá, Ana!\n\nSeu teste grátis de 3 meses do Skeelo Premium começou hoje: um e-book novo por mês e "
     "audiolivros sem limites.\n\nO teste termina em 18 de março de 2027. Depois, a assinatura custa R$ 19,90 por "
     "mês. Você pode cancelar quando quiser.\n\nEquipe Skeelo\n\nPara deixar de receber nossos e-mails, "
     "descadastre-se.",
     "Skeelo active 03-18 R$19.90"},
    {"atresplayer", "atresplayer.com", "¡Bienvenido a atresplayer PREMIUM!",
     "¡Hola, Lucía!\n\nTu prueba gratuita de 7 días ha comenzado: series en exclusiva y sin publicidad.\n\nTu "
     "prueba termina el 25 de diciembre de 2026. Después se cobrarán 4,99 € al mes. Puedes cancelar cuando quieras "
     "desde Mi cuenta.\n\nSi quieres dejar de recibir estos correos, haz clic aquí.",
     "atresplayer active 12-25 €4.99"},
    {"CANAL+", "canalplus.com", "Bienvenue sur CANAL+",
     "Bonjour Camille,\n\nVotre essai gratuit de 7 jours a commencé : films, séries et sport en direct.\n\nVotre "
     "essai se termine le 25 décembre 2026. Ensuite, 24,99 € par mois seront prélevés, sauf résiliation de votre "
     "part avant cette date.\n\nPour ne plus recevoir nos e-mails, désabonnez-vous.",
     "CANAL+ active 12-25 €24.99"},
    {"YogaEasy", "yogaeasy.de", "Willkommen! Dein Gratis-Test läuft",
     "Hallo Jana,\n\nschön, dass du da bist! Deine kostenlose Testphase hat begonnen: über 1.500 Videos, "
     "Programme und Live-Kurse.\n\nDie Testphase endet am 1. Januar 2027. Danach kostet YogaEasy 9,99 € im "
     "Monat, sofern du nicht vorher kündigst.\n\nNamaste, dein YogaEasy-Team\n\nNewsletter abbestellen",
     "YogaEasy active 01-01 €9.99"},
    {"RTL+", "rtl.de", "Dein RTL+ Premium ist startklar",
     "Hallo Jana,\n\ndein kostenloser Probemonat von RTL+ Premium hat begonnen: alle Serien vor TV-Ausstrahlung "
     "und ohne Werbung.\n\nDer Probemonat endet am 18. Januar 2027. Danach kostet RTL+ Premium 6,99 € im Monat, "
     "sofern du nicht vorher kündigst.\n\nDein RTL+ Team\n\nDu möchtest keine E-Mails mehr erhalten? Hier "
     "abmelden.",
     "RTL+ active 01-18 €6.99"},
    {"SonyLIV", "sonyliv.com", "SonyLIV में आपका स्वागत है",
     "नमस्ते अमित,\n\nआपका 7 दिन का फ्री ट्रायल शुरू हो गया है। अब आप लाइव क्रिकेट और हज़ारों शो देख सकते "
     "हैं।\n\nआपका ट्रायल 25 दिसंबर 2026 को समाप्त होगा। इसके बाद ₹399 प्रति माह चार्ज किया जाएगा, जब तक आप "
     "उससे पहले रद्द न करें।\n\nये ईमेल नहीं चाहिए? अनसब्सक्राइब करें।",
     "SonyLIV active 12-25 ₹399"},
    {"OSN+", "osnplus.com", "أهلاً بك في OSN+",
     "مرحباً سارة،\n\nتم تفعيل فترتك التجريبية المجانية لمدة ٧ أيام، ويمكنك الآن مشاهدة أحدث المسلسلات.\n\nتنتهي "
     "فترتك التجريبية في ٢٥ ديسمبر ٢٠٢٦. بعد ذلك سيتم خصم ٣٥ ريال شهرياً ما لم تقم بالإلغاء قبل ذلك.\n\nلإلغاء "
     "الاشتراك في هذه الرسائل اضغط هنا.",
     "OSN+ active 12-25 SAR 35"},
};

// Eight welcomes from one address make 16 cases. Where a text names the trial's length, it agrees
// with the end date, counted from the mail's own 18 December 2026: 7 days lead to 12-25, and
// Skeelo's 3 months to 03-18.
TEST_F(ServicesOwnMail, AServicesOwnProvedMailIsNoStrangersMassMailing)
{
    // Anyone can write the same, footer and all: unproved, it is asked about.
    check_from(welcomes, {"hello"});
}

/// An App Store receipt for one app, in the store's words of one language.
struct AppStoreReceipt {
    std::string_view subject;
    std::string_view heading;
    std::string_view labels[4]; ///< Account, date, order, document.
    std::string_view date;
    std::string_view app, bought, renews, report;
    // Printed twice in the receipt, beside the app and beside the total. The two must neither add
    // up nor make two records.
    std::string_view price;
    std::string_view total;
    // Carries the app's name without its tagline: "Day One: diario + notas" becomes "Day One" and
    // "Yuka - Scan de produits" becomes "Yuka", while "Bear Markdown Notes" has no such mark and
    // stays whole. A round price loses its zeros, so "15,00 €" gives €15.
    std::string_view record;

    /// In a table whose every line is a row, with the price beside the app's name, so that in the text it stands
    /// between the app and what was bought in it; or as an older receipt writes it, a line each and the price after.
    [[nodiscard]] std::string html(bool rows) const
    {
        // Both layouts take the same five arguments in the same order, and what moves is {1}, the
        // price. Each begins inside a row that the page has opened and leaves its last row for the
        // page to close. In rows there are four, for app, purchase, renewal and link, and the
        // icon's rowspan of 4 covers them.
        const auto item =
            rows ? fmt::format(R"(<td><b>{0}</b></td><td align="right"><b>{1}</b></td></tr>
<tr><td>{2}</td></tr><tr><td>{3}</td></tr>
<tr><td><a href="https://reportaproblem.apple.com/?s=6">{4}</a></td>)",
                               app, price, bought, renews, report)
                 : fmt::format(R"(<td><span class="title">{0}</span><br/><span>{2}</span><br/><span>{3}</span><br/>
<a href="https://reportaproblem.apple.com/?s=6">{4}</a></td><td align="right">{1}</td>)",
                               app, price, bought, renews, report);
        // The doubled braces in the style come out as single ones, because fmt takes a single
        // brace for a placeholder. {7} is the item from above, and the raw string keeps the line
        // breaks between the rows.
        return fmt::format(
            R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>.label{{color:#666}}</style></head><body>
<table role="presentation" width="100%"><tr><td align="center"><table role="presentation" width="660">
<tr><td><img src="https://www.apple.com/email/logo.png" alt="" width="22"></td></tr>
<tr><td><h1>{0}</h1></td></tr>
<tr><td><table><tr><td><span class="label">{1}</span><br>{2}</td><td><span class="label">{3}</span><br>{4}</td></tr>
<tr><td><span class="label">{5}</span><br><a href="https://reportaproblem.apple.com/?s=6&amp;p=MT3XQ9Z2LK">MT3XQ9Z2LK</a></td>
<td><span class="label">{6}</span><br>174938562017</td></tr></table></td></tr>
<tr><td><div class="section">App Store</div></td></tr>
<tr><td><table><tr><td rowspan="4"><img src="https://is1-ssl.mzstatic.com/image/thumb/app.png" alt="" width="64"></td>
{7}</tr></table></td></tr>
<tr><td><table><tr><td>{8}</td><td align="right">{9}</td></tr></table></td></tr>
</table></td></tr></table></body></html>)",
            heading, labels[0], reader, labels[1], date, labels[2], labels[3], item, total, price);
    }
};

// Yearly plans renew on 18 December 2027 and monthly ones on 18 January 2027. A yearly record's
// 12-18 looks the same as the day of purchase, so it is the monthly ones, with 01-18, that show
// the renewal being taken.
constexpr AppStoreReceipt app_store_receipts[] = {
    {"Your receipt from Apple.",
     "Receipt",
     {"Apple Account", "Date", "Order ID", "Document"},
     "18 Dec 2026",
     "Fantastical - Calendar & Tasks",
     "Flexibits Premium (Yearly)",
     "Renews 18 Dec 2027",
     "Report a Problem",
     "€39.99",
     "Total",
     "Fantastical detected 12-18 €39.99"},
    {"O seu recibo da Apple.",
     "Recibo",
     {"Conta Apple", "Data", "ID do pedido", "Documento"},
     "18/12/2026",
     "Fabulous: Rotina diária",
     "Fabulous Premium (Anual)",
     "Renova em 18 de dezembro de 2027",
     "Comunicar um problema",
     "R$ 199,90",
     "Total",
     "Fabulous detected 12-18 R$199.90"},
    {"Tu recibo de Apple.",
     "Recibo",
     {"Cuenta de Apple", "Fecha", "ID de pedido", "Documento"},
     "18 dic 2026",
     "Day One: diario + notas",
     "Day One Premium (Anual)",
     "Se renueva el 18 de diciembre de 2027",
     "Notificar un problema",
     "39,99 €",
     "Total",
     "Day One detected 12-18 €39.99"},
    {"Votre reçu Apple.",
     "Reçu",
     {"Compte Apple", "Date", "Identifiant de commande", "Document"},
     "18 déc. 2026",
     "Yuka - Scan de produits",
     "Yuka Premium (Annuel)",
     "Renouvellement le 18 décembre 2027",
     "Signaler un problème",
     "15,00 €",
     "Total",
     "Yuka detected 12-18 €15"},
    {"Deine Rechnung von Apple",
     "Rechnung",
     {"Apple Account", "Datum", "Bestellnummer", "Dokument"},
     "18.12.2026",
     "Bear Markdown Notes",
     "Bear Pro (Jährlich)",
     "Verlängerung am 18. Dezember 2027",
     "Problem melden",
     "29,99 €",
     "Gesamt",
     "Bear Markdown Notes detected 12-18 €29.99"},
    {"Apple से आपकी रसीद।",
     "रसीद",
     {"Apple खाता", "तारीख़", "ऑर्डर ID", "दस्तावेज़"},
     "18 दिस॰ 2026",
     "Pocket FM: ऑडियो सीरीज़",
     "Pocket FM VIP (मासिक)",
     "18 जनवरी 2027 को रिन्यू होगा",
     "समस्या की रिपोर्ट करें",
     "₹199.00",
     "कुल",
     "Pocket FM detected 01-18 ₹199"},
    {"إيصالك من Apple.",
     "إيصال",
     {"حساب Apple", "التاريخ", "رقم الطلب", "المستند"},
     "١٨ ديسمبر ٢٠٢٦",
     "Anghami: موسيقى وبودكاست",
     "Anghami Plus (شهري)",
     "يتجدد في ١٨ يناير ٢٠٢٧",
     "الإبلاغ عن مشكلة",
     "19.99 ر.س.",
     "الإجمالي",
     "Anghami detected 01-18 SAR 19.99"},
};

// The sender is Apple and proved, but the record has to carry the app's name and stay detected.
// Seven receipts in two layouts make 14 cases, and both layouts of a receipt must give the same
// record.
TEST_F(ServicesOwnMail, AnAppStoresReceiptIsNamedAfterTheApp)
{
    // Another developer's app is no product of the store's own company: each is asked about.
    std::vector<std::string> bodies;
    // The list is filled before the first case is made, because Sent keeps a mere view of its
    // body. A vector that still grew could move its strings and leave such views dangling.
    for (const AppStoreReceipt& receipt : app_store_receipts)
        for (const bool rows : {true, false})
            bodies.push_back(receipt.html(rows));
    std::vector<Case> cases;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Bodies come in pairs, the one in rows first. Body 5 belongs to receipt 5 / 2 = 2, the
        // Spanish one, and being odd it is the layout with a line each.
        const auto& receipt = app_store_receipts[i / 2];
        cases.push_back(
            {fmt::format("{} ({})", receipt.subject, i % 2 == 0 ? "in rows" : "a line each"),
             {.from = "Apple <no_reply@email.apple.com>", .subject = receipt.subject, .body = bodies[i], .html = true},
             std::string{receipt.record}});
    }
    check(cases);
}

} // namespace
} // namespace keldora::test
