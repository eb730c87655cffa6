/*
 * Checks the readers that turn a mail or a typed line into facts: cleaned text, forwarded mail,
 * dates, trial lengths, prices, service names and proof of the sender. Nearly every test is a
 * table of inputs and expected results, run in a loop that prints the failing input. Optional
 * results and null pointers are turned into an empty string or "none" first, so a miss is compared
 * like any other answer. Dates count from one fixed day, and many tables set a case that must be
 * read beside a near twin that must not.
 */
#include "base/json.hpp"
#include "base/text.hpp"
#include "detect/authority.hpp"
#include "detect/catalogue.hpp"
#include "detect/dates.hpp"
#include "detect/end_date.hpp"
#include "detect/forward.hpp"
#include "detect/mail_text.hpp"
#include "detect/phrases.hpp"
#include "detect/prices.hpp"
#include "detect/quick.hpp"
#include "detect/sender.hpp"
#include "detect/trial_length.hpp"
#include "support/builders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using pattern::Text;
using testing::ElementsAre;
using testing::IsEmpty;
using TextCase = std::pair<std::string_view, std::string_view>;

// Every yearless or relative date in these tables counts from this Tuesday. Changing it would
// change most of the expected days, since several cases sit right at a limit measured from it.
constexpr Day today{std::chrono::year{2026} / 3 / 10};

TEST(Normalise, JoinsWrappedLinesAndKeepsParagraphs)
{
    // One line break becomes a blank, while a line holding only blanks parts two paragraphs and
    // becomes a single "\n": the first case gives "a b", then "cd". A carriage return alone is
    // dropped and joins what it stood between. Blank lines at the very start leave one blank and
    // no paragraph break.
    const TextCase cases[] = {
        {"a \r\n b\n \t\n c\rd", "a b\ncd"},
        {"\n\n  a\t\u00A0b \n", " a b "},
        {"tri\u00ADal “it’s” – —", "trial \"it's\" - —"},
        {"أَلْـف ١٢٫٥ ९९।", "الف 12.5 99."},
        // As a reader sees it: compatibility forms, and nothing that is drawn as nothing.
        {"\U0001D40D\U0001D41E\U0001D42D \uFB01nal Net\u200B\U000E0041fl\u034Fix\uFE0F\u2122 ＰＲＯ",
         "Net final Netflix PRO"},
        // A mark combines with the plain letter before it, at the start of a text and after other characters too.
        {"cafe\u0301 \u0301e Zoe\u0308\u00E9e\u0301 A\u030A\uFB01x\u2122y",
         "caf\u00E9 \u0301e Zo\u00EB\u00E9\u00E9 \u00C5fix y"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(detect::normalise(text), expected);
}

TEST(Normalise, KeepsOneSpaceWhereverARunOfTextBreaks)
{
    // Plain text is passed over several bytes at a time, so each break is tried at every place in such a stretch.
    const TextCase breaks[] = {
        {"  ", " "}, {" \t ", " "}, {"\r", ""}, {"\x7F", "\x7F"}, {"\x01", "\x01"}, {"\u00E9", "\u00E9"}, {" ", " "},
    };
    for (const auto& [written, kept] : breaks) {
        // The break falls at offsets 1 to 17, after the run of "a" and the one "b". This covers
        // each place in a stretch of 16 bytes and the first one beyond it.
        for (std::size_t shift = 0; shift <= 16; ++shift) {
            const auto before = std::string(shift, 'a') + "b";
            // Twenty-one plain bytes follow, so the quick pass over plain text has room to start
            // again after the break and must not lose or repeat a byte there.
            const auto after = "c" + std::string(20, 'd');
            EXPECT_EQ(detect::normalise(before + std::string{written} + after), before + std::string{kept} + after)
                << written << " after " << shift;
        }
    }
}

// The text after the marker is the same in all cases and has its own From and Subject lines. The
// last case has these lines too but no marker, and must give nothing, so header lines alone do not
// make a forward.
TEST(Forward, FindsTheOriginalBehindAMarkerInAnyCaseAndLanguage)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Hi!\n\n---------- Forwarded message ---------\n", "billing@figma.com"},
        {"Your message was sent. See below.\n-----ORIGINAL MESSAGE-----\n", "billing@figma.com"},
        {"message message begin forwarded message:\n", "billing@figma.com"},
        {"Anfang\n-------- Ursprüngliche Nachricht --------\n", "billing@figma.com"},
        {"Mensaje reenviado\n", "billing@figma.com"},
        {"-------- Mensagem encaminhada --------\n", "billing@figma.com"},
        {"---------- رسالة محولة ----------\n", "billing@figma.com"},
        {"---------- अग्रेषित संदेश ---------\n", "billing@figma.com"},
        // A word of the markers alone makes no forward.
        {"Your message, our Nachricht, la mensa.\n", ""},
    };
    for (const auto& [opening, sender] : cases) {
        const MailMessage mail{.from_address = "me@example.org",
                               .subject = "Look at this",
                               .text =
                                   std::string{opening} + "From: Figma <billing@figma.com>\nSubject: Hi\n\nWelcome."};
        const auto original = forward::original_of(mail);
        // The sender must come from the From line inside the text. The outer mail's own address
        // would show that the mail was taken as it came.
        EXPECT_EQ(original ? original->from_address : "", sender) << opening;
    }
}

TEST(Normalise, OpeningInTheTextIsTheOpeningNormalisedAlone)
{
    // Each is cut by the opening's end at every byte; plain words must always be found in the text.
    const std::pair<std::string_view, bool> around_the_end[] = {
        {"plain words.\nAnd more", true},
        {"word \n\n next  words\r\n", false},
        {"a.\n\tb  \n", false},
        {"cafe\u0301 e\u0301", false},
        {"cr\u00EApes Zo\u00EB", false},
        {"Net\u200Bflix \u00AD\u2122", false},
        {"\u0661\u0662 \uFB01 \U0001D40D", false},
    };
    // A Reading may return no opening when the cut makes the two ways of normalising differ, for
    // instance between a letter and the mark that combines with it. What it does return must be
    // exact.
    for (const auto& [tail, always] : around_the_end) {
        for (std::size_t shift = 0; shift <= tail.size(); ++shift) {
            // Fills up with "x" so that the opening ends `shift` bytes into the tail. From 0 to
            // the tail's full size, the end falls before, inside and after every character, in the
            // middle of those with several bytes too. The tail has to be shorter than
            // opening_bytes, or the subtraction would wrap round.
            const auto body = std::string(detect::opening_bytes - shift, 'x') + std::string{tail} + " end";
            const MailMessage mail{.subject = "Hello\n\nthere", .text = body};
            const detect::Reading reading{mail};
            // The yardstick: the first bytes are cut off and then normalised by themselves, with
            // nothing after them to take part.
            const auto alone = detect::normalise(text::first_bytes(body, detect::opening_bytes));
            const auto opening = reading.opening();
            EXPECT_TRUE(opening || !always) << tail << " cut after " << shift;
            if (opening) {
                EXPECT_EQ(opening->str(), alone) << tail << " cut after " << shift;
            }
        }
    }
    // A text shorter than the opening is its own opening, whole and with its last blank. The
    // subject is no part of it.
    const MailMessage short_mail{.subject = "Hi", .text = "Zo\u00EB\n\nwrote "};
    const detect::Reading whole{short_mail};
    ASSERT_TRUE(whole.opening());
    EXPECT_EQ(whole.opening()->str(), detect::normalise(short_mail.text));
}

TEST(Disguise, IsALetterHiddenBetweenLettersOrAMathematicalOne)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"Net\u200Bflix", true},      {"N\u034Fetflix", true},
        {"Net\U000E0020flix", true},  {"\U0001D40D\U0001D41E\U0001D42D", true},
        {"Schiff\u00ADfahrt", false}, {"Netflix\u200B ", false},
        {"क्\u200Dष", false},          {"Netflix", false},
        {"Net\u200B flix", false},
    };
    for (const auto& [subject, disguised] : cases)
        EXPECT_EQ(detect::is_disguised({.subject = std::string{subject}}), disguised) << subject;
}

TEST(Phrases, TellInvitationsAndEnglishApart)
{
    // Saying that somebody enjoys a trial is no invitation. The last two rows differ only in the
    // added "Start my trial", and those words alone turn the answer.
    const std::pair<std::string_view, bool> invitations[] = {
        {"Your plan is active", false},
        {"Hi Sam, we miss you", true},
        {"Vous profitez de votre essai gratuit", false},
        {"Vous profitez de votre essai. Start my trial", true},
    };
    for (const auto& [text, expected] : invitations)
        EXPECT_EQ(phrases::is_promotion(Text{text}), expected) << text;

    // An empty text counts as English. The last row has the same kind of words as the second, but
    // "é ट" beside them is enough to turn the answer.
    const std::pair<std::string_view, bool> english[] = {
        {"", true},
        {"the offer and the price", true},
        {"le prix et la date", false},
        {"the offer and the é ट", false},
    };
    for (const auto& [text, expected] : english)
        EXPECT_EQ(phrases::looks_english(Text{text}), expected) << text;
}

// A slashed date is read day first, so 03/04/2026 is 3 April, unless the text also has a dollar
// price, when it is 4 March. With dots it stays day first even then, and 03/14/2026 can only be
// month first.
TEST(FindDates, ReadsDatesAsPeopleWriteThem)
{
    // A yearless date may lie a little in the past: 9 January is 60 days back and stays in 2026,
    // while 8 January is 61 days back and moves to 2027. 29 February exists in neither year and
    // gives nothing. "dia 5" has gone by and means April, "dia 10" is today, and a day "de cada
    // mês" is no single date. 36 hours round up to two days.
    const TextCase cases[] = {
        {"2026-03-14 or 2026/4/1 or 5-Apr-2026", "2026-03-14 2026-04-01 2026-04-05 "},
        {"03/04/2026", "2026-04-03 "},
        {"the $5 of 03/04/2026, or 03.04.26", "2026-03-04 2026-04-03 "},
        {"03/14/2026", "2026-03-14 "},
        {"8 January, 9 janvier, Feb 29", "2027-01-08 2026-01-09 "},
        {"bis zum 14.04. gratis", "2026-04-14 "},
        {"dia 5, dia 10, dia 15 de cada mês", "2026-04-05 2026-03-10 "},
        {"na próxima terça", "2026-03-17 "},
        {"in 36 hours, in 2 weeks, in one month", "2026-03-12 2026-03-24 "},
        {"the day after tomorrow", "2026-03-12 "},
        {"kal khatam hoga\nkal ho gaya", "2026-03-11 "},
        {"بعد 3 ايام, بعد يومين, بعد 3 اشهر, بعد 120 يوما", "2026-03-13 2026-03-12 "},
        {"بقي على تجربتك 14 يوما", "2026-03-24 "},
        {"১৪/০৩/2026", ""},
        {"Rated 3 out of 5; issue 2 out now", ""},
        {"O teu teste termina a 10 out", "2026-10-10 "},
        {"12 شباط/فبراير 2027، 13 فبراير (شباط) 2027", "2027-02-12 2027-02-13 "},
    };
    // Nothing is normalised here, so the readers see the text as written. That is why the date
    // with Bengali digits gives no day.
    for (const auto& [text, expected] : cases) {
        std::string days;
        for (const auto& date : dates::find_all(Text{text}, today))
            days += iso::format(date.day) + ' ';
        EXPECT_EQ(days, expected) << text;
    }
}

TEST(FindEnd, ChoosesByTheWordsAroundEachDate)
{
    // The flag beside the day is true where the words speak of paying from that day, and false
    // where something just ends. Between an end on 13 March and a charge on 14 March the charge
    // wins. 15 April 2027 is 401 days ahead and is not taken.
    const Day end = day("2026-03-14");
    const std::pair<std::string_view, std::optional<dates::EndDate>> cases[] = {
        {"Started on 10 March, ends on 14 March", {{end, false}}},
        {"It ends on 13 March 2026. You will be charged on 14 March", {{end, true}}},
        {"From 14 March it is €5 a month", {{end, true}}},
        {"Your trial ends today", {{today, false}}},
        {"Cancel before you pay today", {}},
        {"It ends not on 14 March", {}},
        {"It ends soon. See you 14 March", {}},
        {"It ends on 15 April 2027", {}},
        {"Sales passed a billion on 14 March", {}},
        {"Posted by Sam on 14 March", {}},
        {"We'll bill you on 14 March", {{end, true}}},
        {"Cancel anytime by 14 March", {{end, false}}},
        {"Your trial ends on 14 March. Billing questions? Write to us", {{end, false}}},
    };
    // Several rows guard against words that only look right: "billion" is no bill, "Posted by"
    // sets no limit, and "Billing questions?" in the next sentence does not turn an end into a
    // charge.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(dates::find_end(Text{text}, today), expected) << text;
}

TEST(NumberValue, ReadsDigitsAndNumberWordsButNothingBelowZero)
{
    // The words are known in any case and include the Arabic dual, where يومين alone means two
    // days. "٣" has no value because only normalised text is expected here, and a sign without
    // digits has none either.
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"14", 14}, {"+5", 5}, {"-5", {}}, {"+", {}}, {"DREI", 3}, {"يومين", 2}, {"sixty", {}}, {"٣", {}},
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(dates::number_value(word), expected) << word;
}

TEST(TrialLength, IsNoGuaranteeOrNoticePeriod)
{
    using dates::Length;
    // Weeks are turned into days, so "3 semanas" is 21 and "vierwöchige" is 28. Months stay
    // months, because their length depends on the day they start: from 10 March one month ends on
    // 10 April, and 30 days on 9 April. "$610,470.00" ends in "0.00" but is no zero price, so its
    // 30 days are no trial.
    const std::pair<std::string_view, std::optional<Length>> cases[] = {
        {"Try it free for 30 days", Length{30}},
        {"3 semanas grátis", Length{21}},
        {"eine Gratiswoche", Length{7}},
        {"your first month free", Length{1, Length::Unit::months}},
        {"free, with a 30-day money-back guarantee", {}},
        {"a 400-day trial", {}},
        {"It sold for $610,470.00 in 30 days", {}},
        {"$0.00 for 30 days", Length{30}},
        {"شهرين مجانا", Length{2, Length::Unit::months}},
        {"تجربة مجانية لمدة اسبوعين", Length{14}},
        {"Ihre vierwöchige Testphase", Length{28}},
        {"सात दिन का फ्री ट्रायल", Length{7}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(dates::trial_length(Text{text}), expected) << text;
}

// The second column is a currency hint, which only settles what the text leaves open: "$10" with
// CAD is Canadian, but "$10 USD" stays in US dollars. A code elsewhere in the text, such as
// "(AUD)", settles it as well.
TEST(FindPrice, ReadsAmountsAsPeopleWriteThem)
{
    // Separators are judged by the digits around them: "1.500" yen is fifteen hundred, "1,49,999"
    // has Indian grouping, and 12.345 dinars lose their third decimal. "aud" inside "audiobooks"
    // is no currency, nor does the year in a date go with the euro sign after it. A zero amount
    // and one with too many digits give no price.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"$4.99 or then $9.99/month", "", "$9.99 monthly"},
        {"US$1,299.00 a year", "", "$1299 yearly"},
        {"9,99 Euro pro Monat", "", "€9.99 monthly"},
        {"¥1.500", "", "¥1500"},
        {"12.345 KWD", "", "KWD 12.34"},
        {"Rs. 1,49,999", "", "₹149999"},
        {"50 دينار", "JOD", "JOD 50"},
        {"$10", "CAD", "CA$10"},
        {"$10 USD", "CAD", "$10"},
        {"$10, all prices (AUD)", "", "A$10"},
        {"Netflix 9,99 € 30 days", "", "€9.99"},
        {"14/04/2026 € 9,99", "", "€9.99"},
        {"€5, be it monthly or yearly", "", "€5"},
        {"2 audiobooks © 2026 Audible", "", ""},
        {"save $5, pay $0.00", "", ""},
        {"€99999999999999999999", "", ""},
    };
    for (const auto& [text, hint, expected] : cases) {
        const auto price = prices::find_price(Text{text}, hint);
        auto found = price ? money::format(price->amount) : "";
        // The period is added only when one was read, so a plain "€5" also states that "monthly or
        // yearly" settles on neither.
        if (price && price->period)
            found += fmt::format(" {}", name_of(*price->period));
        EXPECT_EQ(found, expected) << text;
    }
}

TEST(Candidates, GiveACurrencyToTheNumberThatItTouches)
{
    // In "12 €5" the sign touches the 5, so the 12 is no amount. In "7 € 12" it has a blank on
    // both sides and goes to the number before it. The amounts are in cents: 500 is €5.00.
    std::vector<Money> amounts;
    for (const auto& candidate : prices::candidates(Text{"12 €5, then 7 € 12"}))
        amounts.push_back(candidate.amount);
    EXPECT_EQ(amounts, (std::vector{eur(500), eur(700)}));
}

TEST(QuickParse, ReadsOneTypedLine)
{
    // The start is written only together with an end, and is then today: "2w" runs from 10 to 24
    // March. A line without an end has neither field. 400 days are too long for a trial, yet the
    // words still leave the name. The 365 stays in the name, as the currency sign belongs to the
    // 7.
    const TextCase cases[] = {
        {"netflix until 14/04/2026", R"({"service":"Netflix","started_on":"2026-03-10","ends_on":"2026-04-14"})"},
        {"Gym Club 2w 20 € a month", R"({"service":"Gym Club","started_on":"2026-03-10","ends_on":"2026-03-24",)"
                                     R"("price_minor":2000,"currency":"EUR","billing_period":"monthly"})"},
        {"Netflix 9,99 €", R"({"service":"Netflix","price_minor":999,"currency":"EUR"})"},
        {"Globo R$ 19,90", R"({"service":"Globo","price_minor":1990,"currency":"BRL"})"},
        {"Microsoft 365 €7", R"({"service":"Microsoft 365","price_minor":700,"currency":"EUR"})"},
        {"Netflix 400 days", R"({"service":"Netflix"})"},
        {"", "{}"},
    };
    // The JSON is compared as text, so the order of the fields counts, and a field without a value
    // must be left out and not written as null.
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(json::write(quick::parse(line, today)), expected);
    // The blank and the case of what was typed do not matter. A name matches where any of its
    // words starts that way, and the one whose first word does comes first.
    EXPECT_EQ(json::write(quick::suggest(" Pr")),
              R"(["Proton","YouTube Premium","Amazon Prime","LinkedIn Premium","Fitbit Premium","Glovo Prime"])");
}

TEST(QuickParse, ReadsTypedLinesInEachLanguage)
{
    // Length, price and period in the words of each language; the trial's words are no part of the name.
    const TextCase cases[] = {
        {"adobe trial ends 15 jan", R"({"service":"Adobe Creative Cloud","started_on":"2026-03-10",)"
                                    R"("ends_on":"2027-01-15"})"},
        {"Spotify free trial 1 month then $11.99/mo", R"({"service":"Spotify","started_on":"2026-03-10",)"
                                                      R"("ends_on":"2026-04-10","price_minor":1199,)"
                                                      R"("currency":"USD","billing_period":"monthly"})"},
        {"Duolingo Max teste grátis 14 dias, depois 12,99 €/mês",
         R"({"service":"Duolingo Max","started_on":"2026-03-10","ends_on":"2026-03-24","price_minor":1299,)"
         R"("currency":"EUR","billing_period":"monthly"})"},
        {"Globoplay 3 meses grátis", R"({"service":"Globoplay","started_on":"2026-03-10","ends_on":"2026-06-10"})"},
        {"prueba gratis de HBO Max 7 días y luego 9,99 € al mes",
         R"({"service":"Max","started_on":"2026-03-10","ends_on":"2026-03-17","price_minor":999,)"
         R"("currency":"EUR","billing_period":"monthly"})"},
        {"essai gratuit Deezer 30 jours puis 11,99 €/mois",
         R"({"service":"Deezer","started_on":"2026-03-10","ends_on":"2026-04-09","price_minor":1199,)"
         R"("currency":"EUR","billing_period":"monthly"})"},
        {"Canal+ deux mois offerts", R"({"service":"Canal+","started_on":"2026-03-10","ends_on":"2026-05-10"})"},
        {"Netflix Probemonat, danach 13,99 € im Monat",
         R"({"service":"Netflix","started_on":"2026-03-10","ends_on":"2026-04-10","price_minor":1399,)"
         R"("currency":"EUR","billing_period":"monthly"})"},
        {"RTL+ 14-tägiger Gratis-Test bis 24.03.", R"({"service":"RTL+","started_on":"2026-03-10",)"
                                                   R"("ends_on":"2026-03-24"})"},
        {"Hotstar 7 दिन मुफ़्त फिर ₹299/माह", R"({"service":"Hotstar","started_on":"2026-03-10",)"
                                           R"("ends_on":"2026-03-17","price_minor":29900,"currency":"INR",)"
                                           R"("billing_period":"monthly"})"},
        {"ZEE5 फ्री ट्रायल 1 महीना", R"({"service":"ZEE5","started_on":"2026-03-10","ends_on":"2026-04-10"})"},
        {"شاهد تجربة مجانية 7 أيام ثم 29 ريال شهريا",
         R"({"service":"شاهد","started_on":"2026-03-10","ends_on":"2026-03-17","price_minor":2900,)"
         R"("currency":"SAR","billing_period":"monthly"})"},
        {"ستارز بلاي شهرين مجانا", R"({"service":"ستارز بلاي","started_on":"2026-03-10","ends_on":"2026-05-10"})"},
        {"OSN+ تجربة مجانية لمدة اسبوعين", R"({"service":"OSN+","started_on":"2026-03-10","ends_on":"2026-03-24"})"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(json::write(quick::parse(line, today)), expected) << line;
}

TEST(Catalogue, KnowsServicesByNameAndSender)
{
    // The catalogue answers with a null pointer for a name or sender that it does not know. This
    // turns it into an empty name, so that hits and misses are compared alike.
    const auto name = [](const catalogue::Service* service) { return service ? service->name : ""; };
    EXPECT_EQ(name(catalogue::find("adobe creative cloud pro")), "Adobe Creative Cloud");
    EXPECT_EQ(name(catalogue::find("Netflix-Premium")), "");
    // A name that only begins like a service's is somebody else's.
    for (const auto& [record, service] :
         {TextCase{"Spotify Premium Family", "Spotify"}, TextCase{"hbo max", "Max"}, TextCase{"Box Hill Gym", ""},
          TextCase{"Max Fitness", ""}, TextCase{"Apple Farm Box", ""}, TextCase{"Netflix and chill club", ""}})
        EXPECT_EQ(name(catalogue::find(record)), service) << record;
    // Two services are named in the text, and the one that comes first is returned.
    EXPECT_EQ(name(catalogue::named_in("Claudette has Kobo Plus and Netflix")), "Kobo Plus");
    // The host is compared without regard to case and below the listed domain too, and the more
    // exact domain wins over the company's general one.
    EXPECT_EQ(name(catalogue::by_sender("A <a@mail.STOCK.adobe.com>")), "Adobe Stock");
    // A listed domain has to begin at a dot or at the start of the host; ending in the same
    // letters is not enough.
    EXPECT_EQ(name(catalogue::by_sender("a@notnetflix.com")), "");
    EXPECT_EQ(name(catalogue::by_sender("a@>netflix.com")), "");
    // Brackets left over at the end are dropped, and a bare host without "@" works as well. The
    // line before has a bracket in front of the host, and there no service is named.
    EXPECT_EQ(name(catalogue::by_sender("mailer.netflix.com>>")), "Netflix");
    // Where customers have addresses of their own, only the service's own ones name it.
    EXPECT_EQ(name(catalogue::by_sender("help@acme.zendesk.com")), "");
    EXPECT_EQ(name(catalogue::by_sender("jira@acme.atlassian.net")), "");
    // At this host anybody can have a mailbox, so a personal address names no service while the
    // billing one, in any case, does.
    EXPECT_EQ(name(catalogue::by_sender("jane@hey.com")), "");
    EXPECT_EQ(name(catalogue::by_sender("HEY <Billing@HEY.com>")), "HEY");
    EXPECT_EQ(name(catalogue::by_sender("billing@zendesk.com")), "Zendesk");
    // An unknown service gets a web search, even though a link was passed in. The name is encoded
    // byte by byte as UTF-8: "Ü" becomes %C3%9C, "&" becomes %26 and a blank becomes "+".
    EXPECT_EQ(catalogue::cancel_link("Ünï & Co", "http://plain.example"),
              "https://duckduckgo.com/?q=cancel+%C3%9Cn%C3%AF+%26+Co+subscription");
}

// The first half checks rules that every catalogue entry must keep, so a new service with an
// incomplete or careless entry fails here by name. The second half asks which services a given
// sender may bill for.
TEST(Catalogue, ListsWhereEachServiceBillsFrom)
{
    for (const catalogue::Service& service : catalogue::all()) {
        EXPECT_FALSE(service.billing.empty()) << service.name;
        for (const auto& sender : service.billing) {
            // The entries have to be in lower case already, so that a sender can be compared with
            // them after folding only the sender's side.
            EXPECT_EQ(sender, text::ascii_lower(sender)) << service.name;
            // A host stands for every address at it: never where others' words come from too.
            EXPECT_TRUE(text::contains(sender, "@") || !service.platform) << service.name << ": " << sender;
            // A host where anyone gets a mailbox may be listed only for a service that also lists
            // its customer domains.
            EXPECT_FALSE(extract::is_free_mail(extract::domain_of(sender)) && service.customer_domains.empty())
                << service.name << ": " << sender;
        }
    }
    // Gathers the names in the order returned. There may be several, since one company can bill
    // for more than one product from the same address.
    const auto billed = [](std::string_view address) {
        std::vector<std::string> names;
        for (const catalogue::Service* service : catalogue::billed_by(address))
            names.push_back(service->name);
        return names;
    };
    EXPECT_THAT(billed("Netflix <INFO@account.netflix.com>"), ElementsAre("Netflix"));
    // Where nobody else's words come from, a new address of the service's own still speaks for it; where others'
    // do, only the listed ones.
    EXPECT_THAT(billed("newsletters@mailer.netflix.com"), ElementsAre("Netflix"));
    // A host that merely ends in the service's name is not below its domain, so it bills for
    // nothing.
    EXPECT_THAT(billed("netflix@evilnetflix.com"), IsEmpty());
    EXPECT_THAT(billed("noreply@email.apple.com"), IsEmpty());
    EXPECT_THAT(billed("notifications@spotify.com"), IsEmpty());
    EXPECT_THAT(billed("digital-no-reply@amazon.com"), ElementsAre("Amazon Prime", "Kindle Unlimited"));
    EXPECT_TRUE(catalogue::is_platform("notification.intuit.com"));
    EXPECT_FALSE(catalogue::is_platform("account.netflix.com"));
    // A plan's words, "with ads" too, still reach the service's own cancel page.
    EXPECT_EQ(catalogue::cancel_link("Netflix Standard with ads", std::nullopt), "https://www.netflix.com/cancelplan");
}

// Free hosts are known by their whole domain, in many countries' forms. The second list has the
// same words as a label of somebody else's domain, which must not count.
TEST(Sender, FreeMailIsAnyonesAndNamesNoService)
{
    for (const auto* domain : {"gmail.com", "googlemail.com", "hotmail.co.uk", "live.fr", "yahoo.co.jp", "gmx.de",
                               "yandex.ru", "zohomail.eu", "proton.me", "pm.me", "hey.com", "icloud.com", "mail.ru"})
        EXPECT_TRUE(extract::is_free_mail(domain)) << domain;
    for (const auto* domain : {"me.example.org", "live.nation.example", "netflix.com", "outlook.example.com"})
        EXPECT_FALSE(extract::is_free_mail(domain)) << domain;
    // A display name such as "Billing" says nothing about the service, and neither does a free
    // host, so the part before the "@" is used. A display name that does say something is kept.
    EXPECT_EQ(extract::service_name({.from_name = "Billing", .from_address = "renewals.desk@gmail.com"}),
              "renewals.desk");
    EXPECT_EQ(extract::service_name({.from_name = "Sarah Miller", .from_address = "sarah.m@gmail.com"}),
              "Sarah Miller");
}

TEST(Authority, FoldsTheReadersAddressAsItsProviderDelivers)
{
    // Dots and a "+" tag are ignored only where the provider ignores them too, and there its two
    // domains are one. Elsewhere only upper and lower case are levelled. An empty address equals
    // nothing, not even another empty one, so two unknown readers are never taken for the same.
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"r.e.a.d.e.r+nf@gmail.com", "reader@googlemail.com", true},
        {"Reader@Example.org", "reader@example.org", true},
        {"r.eader@example.org", "reader@example.org", false},
        {"reader+nf@example.org", "reader@example.org", false},
        {"reader@gmail.com", "reader@gmail.co", false},
        {"", "", false},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(proof::same_mailbox(a, b), same) << a << ' ' << b;
}

TEST(ServiceName, IsTheProductThatACompanysMailNames)
{
    // The address settles the company, and the subject then picks among that company's products.
    // Without a product in the subject a fixed one is returned, as for the shipped order. A
    // product of another company in the subject changes nothing, as the last case shows.
    const auto named = [](std::string_view address, std::string_view subject) {
        const auto* service =
            extract::sending_service({.from_address = std::string{address}, .subject = std::string{subject}});
        return service ? service->name : "";
    };
    EXPECT_EQ(named("digital-no-reply@amazon.com", "Your Kindle Unlimited membership"), "Kindle Unlimited");
    EXPECT_EQ(named("digital-no-reply@amazon.co.uk", "Your Prime Video trial"), "Amazon Prime");
    EXPECT_EQ(named("auto-confirm@amazon.com", "Your order has shipped"), "Amazon Prime");
    EXPECT_EQ(named("account@microsoft.com", "Your XBOX GAME PASS subscription"), "Xbox Game Pass");
    EXPECT_EQ(named("billing@figma.com", "Your Kindle Unlimited reading list"), "Figma");
}

TEST(Proof, ReadsVerdictsAsReceivingServersWriteThem)
{
    using proof::Verdict;
    // A verdict is the method, its result and the domain it speaks for, all in lower case. The
    // domain comes from header.d or header.i for dkim and from header.from for dmarc; spf has none
    // in any row. If header.i lies below header.d, header.d is kept. Comments in brackets may nest
    // and hold semicolons, so they have to be skipped before the verdicts are split.
    const std::pair<std::string_view, std::vector<Verdict>> cases[] = {
        {"mx.example.org; dkim=pass header.d=Netflix.com header.s=s1", {{"dkim", "pass", "netflix.com"}}},
        {"mx.example.org 1; none", {}},
        {"mx.example.org;\r\n\tdmarc=fail\t(p=reject dis=none) header.from=netflix.com",
         {{"dmarc", "fail", "netflix.com"}}},
        {"mx.example.org; dmarc=fail(p=reject) header.from=netflix.com", {{"dmarc", "fail", "netflix.com"}}},
        {"mx.example.org; DKIM = Pass (good (nested) signature) header.i=\"@mailer.netflix.com\"",
         {{"dkim", "pass", "mailer.netflix.com"}}},
        {"mx.example.org (comment; with a semicolon); spf=pass smtp.mailfrom=a@netflix.com", {{"spf", "pass", ""}}},
        {"spf=pass (sender IP is 203.0.113.5) smtp.mailfrom=netflix.com; dkim=pass (signature was verified) "
         "header.d=netflix.com;dmarc=pass action=none header.from=netflix.com;compauth=pass reason=100",
         {{"spf", "pass", ""},
          {"dkim", "pass", "netflix.com"},
          {"dmarc", "pass", "netflix.com"},
          {"compauth", "pass", ""}}},
        {"mx.zohomail.eu;\n\tdkim=pass;\n\tspf=pass (zohomail.eu: domain of a@netflix.com designates 203.0.113.5 as "
         "permitted sender)  smtp.mailfrom=a@netflix.com;\n\tdmarc=pass(p=reject dis=none)  "
         "header.from=<info@account.netflix.com>",
         {{"dkim", "pass", ""}, {"spf", "pass", ""}, {"dmarc", "pass", "account.netflix.com"}}},
        {"mx.zohomail.eu; dmarc=pass header.from=<info@netflix.com> (p=reject dis=none)",
         {{"dmarc", "pass", "netflix.com"}}},
        {"mxs.mail.ru; dkim=pass header.d=netflix.com; dmarc=pass header.from=info@netflix.com",
         {{"dkim", "pass", "netflix.com"}, {"dmarc", "pass", "netflix.com"}}},
        {"mx.example.org; dkim=pass header.d=netflix.com header.i=@account.netflix.com",
         {{"dkim", "pass", "netflix.com"}}},
        {"mx.example.org; dkim=pass header.i=@account.netflix.com", {{"dkim", "pass", "account.netflix.com"}}},
        {"mx.example.org; dkim=fail reason=\"signature verification failed\" (2048-bit key; secure) "
         "header.d=netflix.com header.b=\"a b\"",
         {{"dkim", "fail", "netflix.com"}}},
        // A property given twice, or two that disagree, say nothing of whose the mail is.
        {"mx.example.org; dkim=pass header.d=evil.example header.i=@account.netflix.com", {{"dkim", "pass", ""}}},
        {"mx.example.org; dkim=pass header.d=evil.example header.d=netflix.com", {{"dkim", "pass", ""}}},
        {"mx.example.org; dmarc=pass header.from=netflix.com header.from=evil.example", {{"dmarc", "pass", ""}}},
        // A quoted value is one value, blanks and all.
        {"mx.example.org; dkim=pass header.i=\"@evil.example x@netflix.com\"", {{"dkim", "pass", ""}}},
        {"mx.example.org; dkim=pass header.from=netflix.com", {{"dkim", "pass", ""}}},
    };
    for (const auto& [header, expected] : cases)
        EXPECT_EQ(proof::verdicts_in(header), expected) << header;
}

// Only a failure that speaks for the sender's own organisation counts, for mail from a host below
// it too. A dkim failure is outweighed by a passing signature of the same domain, since a mail can
// carry several. For dmarc "permerror" counts as a failure, while "none" does not, and a mail
// without verdicts is not called forged.
TEST(Proof, IsForgeryWhereTheReadersServerFindsTheSendersOwnSignatureOrDmarcFailed)
{
    const std::tuple<std::string_view, std::vector<std::string>, bool> cases[] = {
        {"info@mailer.netflix.com", {"mx.example.org; dmarc=fail (p=REJECT) header.from=netflix.com"}, true},
        {"info@netflix.com", {"mx.example.org; dmarc=permerror header.from=netflix.com"}, true},
        {"info@netflix.com", {"mx.example.org; dkim=fail header.d=netflix.com"}, true},
        {"info@netflix.com",
         {"mx.example.org; dkim=fail header.d=netflix.com", "mx.example.org; dkim=pass header.d=netflix.com"},
         false},
        {"info@netflix.com",
         {"mx.example.org; dkim=fail header.d=evil.example; dmarc=fail header.from=evil.example"},
         false},
        {"info@netflix.com", {"mx.example.org; dkim=fail header.d=netflix.com header.d=evil.example"}, false},
        {"info@netflix.com", {"mx.example.org; dmarc=none header.from=netflix.com"}, false},
        {"info@netflix.com", {}, false},
    };
    for (const auto& [address, verdicts, forged] : cases)
        EXPECT_EQ(proof::is_forged({.from_address = std::string{address}, .authentication = verdicts}), forged)
            << testing::PrintToString(verdicts);
}

TEST(Proof, IsASignatureOrDmarcOfTheSendersOwnOrganisationAndNoFailure)
{
    // Builds a mail from just the fields that matter here, and gives "none" where no sender is
    // proven. The last parameter is true unless a case is about a sender line that is not plain.
    const auto proven = [](std::string_view address, std::vector<std::string> verdicts, bool plain = true) {
        return proof::proven_sender(
                   {.from_address = std::string{address}, .authentication = std::move(verdicts), .plain_sender = plain})
            .value_or("none");
    };
    // The result is the sender's own organisation, so a signature may come from a host above or
    // below the address: "mailer." is proven by its parent domain. On a shared platform the
    // customer's host is kept instead. spf alone proves nothing, and a failure without a domain
    // spoils a good signature, while one for another domain does not.
    const std::tuple<std::string_view, std::vector<std::string>, std::string_view> cases[] = {
        {"info@mailer.netflix.com", {"mx.example.org; dkim=pass header.d=netflix.com"}, "netflix.com"},
        {"info@netflix.com", {"mx.example.org; dmarc=pass header.from=netflix.com"}, "netflix.com"},
        {"billing@amazon.co.uk", {"mx.example.org; dkim=pass header.d=email.amazon.co.uk"}, "amazon.co.uk"},
        {"info@netflix.com", {"mx.example.org; dkim=pass header.d=evil.example"}, "none"},
        {"info@netflix.com", {"mx.example.org; spf=pass smtp.mailfrom=netflix.com"}, "none"},
        {"info@netflix.com", {}, "none"},
        {"info@netflix.com",
         {"mx.example.org; dkim=pass header.d=netflix.com; dmarc=fail header.from=netflix.com"},
         "none"},
        {"info@netflix.com", {"mx.example.org; dkim=pass header.d=netflix.com", "mx.example.org; dkim=fail"}, "none"},
        {"info@netflix.com",
         {"mx.example.org; dkim=pass header.d=netflix.com; dkim=fail header.d=evil.example"},
         "netflix.com"},
        {"help@acme.zendesk.com", {"mx.example.org; dkim=pass header.d=zendesk.com"}, "acme.zendesk.com"},
        // Under a public suffix anyone registers a domain of their own, and signs for it alone.
        {"billing@shop.me.uk", {"mx.example.org; dkim=pass header.d=mail.shop.me.uk"}, "shop.me.uk"},
        {"billing@shop.me.uk", {"mx.example.org; dkim=pass header.d=evil.me.uk"}, "none"},
        {"billing@shop.id.au", {"mx.example.org; dmarc=pass header.from=evil.id.au"}, "none"},
        {"billing@shop.github.io", {"mx.example.org; dkim=pass header.d=evil.github.io"}, "none"},
        {"info@co.uk", {"mx.example.org; dkim=pass header.d=co.uk"}, "none"},
    };
    for (const auto& [address, verdicts, expected] : cases)
        EXPECT_EQ(proven(address, verdicts), expected) << address << ' ' << testing::PrintToString(verdicts);
    // The same signature proves the sender in the table above. Only the flag for a plain sender
    // differs, and without it no signature is enough.
    EXPECT_EQ(proven("info@netflix.com", {"mx.example.org; dkim=pass header.d=netflix.com"}, false), "none");
}

TEST(ServiceName, IsTheSendersWithoutDecoration)
{
    // Quotes, "The", "Team", "Support" and a person's name before "from" are stripped. If nothing
    // is left that names a service, as with "no-reply", the name comes from the address: "mail."
    // and the two-part ending "co.uk" are passed over, and "example" gets a capital.
    const TextCase cases[] = {
        {"\"The Plotline Team\"", "Plotline"}, {"Mia from Plotline Support", "Plotline"}, {"no-reply", "Example"}};
    for (const auto& [sender, expected] : cases)
        EXPECT_EQ(extract::service_name({.from_name = std::string{sender}, .from_address = "a@mail.example.co.uk"}),
                  expected);
}

} // namespace
} // namespace keldora::test
