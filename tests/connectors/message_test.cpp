/*
 * Follows raw mail through its reading: headers, choice of the body, decoding into UTF-8, and the
 * text and links taken from HTML. Most tests build a message from small pieces, pass it to
 * from_rfc822 and compare the fields of the result. The MIME tests instead compare text_parts with
 * GMime's own parser, so that parser sets the expected answer. Others go straight to the header,
 * HTML and link functions, or send many messages through Decoding and check their order. Cut,
 * deeply nested and very long inputs must still give valid, bounded text.
 */
#include "connectors/message/message.hpp"

#include "base/text.hpp"
#include "connectors/message/body.hpp"
#include "connectors/message/decoding.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/links.hpp"
#include "connectors/message/mime.hpp"
#include "support/builders.hpp"
#include "support/mail.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using namespace std::string_literals;
using Links = std::vector<std::string>;

const auto fallback_time = utc("2026-12-19 10:00");

// Gives nothing for a message without a sender. The id "fallback" and the fixed time turn up in
// the result wherever the message has no readable id or date of its own.
std::optional<MailMessage> read(std::string_view raw)
{
    return message::from_rfc822(raw, "fallback", fallback_time);
}

/// The message of a sender's header and `rest`.
MailMessage with(const std::string& rest)
{
    // The sender's line comes first, so `rest` may go on with headers and needs an empty line
    // before any body. value() throws if the sender was not accepted, which fails the test.
    return read("From: a@shop.example\n" + rest).value();
}

// Starts with a header line, so it can follow other headers but not a body. A part brings its own
// headers, or begins with a line break if it has none: "\nHi" becomes the boundary line, an empty
// line and "Hi". The line break before each boundary belongs to the boundary, not to the text of
// the part above it.
std::string multipart(const std::vector<std::string>& parts)
{
    std::string raw = "Content-Type: multipart/mixed; boundary=b\n";
    for (const auto& part : parts)
        raw += "\n--b\n" + part;
    return raw + "\n--b--\n";
}

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string text;
    // The count is compared before it goes down, so zero gives an empty text.
    while (count-- > 0)
        text += piece;
    return text;
}

TEST(FromRfc822, TakesTheLastOfEachHeader)
{
    // The later From, To, Subject and Date win over the earlier ones, and the line that is no
    // header doesn't end the headers. The encoded comma in the name doesn't split the address
    // list, and the address is put in lower case. In To, the empty group is passed over and the
    // first member of the next one is taken. Of two message ids the last counts, with its case
    // kept. 09:30 at +0200 is 07:30 in UTC.
    const MailMessage expected{.id = "Two@shop.example",
                               .from_name = "Café, Inc.",
                               .from_address = "billing@shop.example",
                               .subject = "Your trial ends soon €",
                               .text = "Hello\r\n",
                               .to = "me@home.example",
                               .received = utc("2026-12-01 07:30")};
    EXPECT_EQ(
        read("From: first@shop.example\r\nSubject: Old\r\nDate: 1 Jan 2020 00:00 +0000\r\nTo: old@home.example\r\n"
             "this line is no header\r\n"
             "FROM: =?iso-8859-1?q?Caf=E9=2C_Inc=2E?= <Billing@Shop.example>, other@shop.example\r\n"
             "To: Nobody:;, Family: Me <ME@home.example>, you@home.example;\r\n"
             "subject: Your trial\r\n ends =?utf-8?b?c29vbiDigqw=?=\r\n"
             "Message-Id: <one@shop.example>\r\n <Two@shop.example>\r\n"
             "Date: Tue, 1 Dec 2026 09:30:00 +0200 (EET)\r\n\r\nHello\r\n"),
        expected);
}

TEST(FromRfc822, KeepsEveryVerdictOfTheInboxsServer)
{
    const auto mail =
        message::from_rfc822("Authentication-Results: mx.home.example;\n dkim=fail header.d=shop.example\n"
                             "authentication-results: MX.home.example; dmarc=pass\n"
                             "Authentication-Results: relay.example; dmarc=pass\n"
                             "From: a@shop.example\nSubject: Hi\n\nHello",
                             "fallback", fallback_time, {.server = message::server_writing("mx.home.example")});
    // Unlike the other headers, these are all kept, in their order, if they name the given server
    // in any case. The relay's verdict is left out, and a folded line is joined with one space.
    EXPECT_EQ(mail.value().authentication, (std::vector<std::string>{"mx.home.example; dkim=fail header.d=shop.example",
                                                                     "MX.home.example; dmarc=pass"}));
}

TEST(FromRfc822, FallsBackWhereHeadersAreMissingOrUnreadable)
{
    const MailMessage expected{
        .id = "fallback", .from_address = "a@shop.example", .received = fallback_time, .plain_sender = true};
    // A last Date that is empty wins over a readable one before it, and so leads to the fallback.
    // The year of twenty digits must not overflow. The final date is readable, but 23 hours added
    // to the last second of 9999 would lie in the year 10000, so it is refused as well.
    for (const auto* const headers :
         {"", "Message-ID: <>\nTo: undisclosed-recipients:;\nDate: soon", "Date: 1 Jan 2026 00:00 +0000\nDate:\n\n",
          "Date: 1 Jan 99999999999999999999 00:00:00 +0000\n", "Date: 31 Dec 9999 23:59:59 -2300\n"})
        EXPECT_EQ(with(headers), expected) << headers;
}

TEST(FromRfc822, NeedsASender)
{
    // A From line after the empty line is body text. The last From decides here too: if it holds
    // no address, the good one before it doesn't help.
    for (const auto* const raw : {"", "\n", "Subject: Hi\n\nFrom: a@shop.example\n", "From: undisclosed-recipients:;\n",
                                  "From: a@shop.example\nFrom: ;;\n"})
        EXPECT_EQ(read(raw), std::nullopt) << raw;

    // The name may hold an unquoted comma, semicolon or bracket, or stand in a comment after the
    // address. The byte E9 alone is no UTF-8 and is read as é. The last sender has a name but an
    // empty address, and that is enough for a message.
    const std::tuple<std::string, std::string, std::string> senders[] = {
        {"Shop, Inc. <a@shop.example>", "Shop, Inc.", "a@shop.example"},
        {"a@shop.example (The Shop)", "The Shop", "a@shop.example"},
        {"a@shop.example <a@shop.example>", "a@shop.example", "a@shop.example"},
        {"Caf\xE9 <a@shop.example>", "Café", "a@shop.example"},
        {"Shop [EU] <No..Reply@shop.example>", "Shop [EU]", "no..reply@shop.example"},
        {"Shop; Billing <a@shop.example>", "Shop; Billing", "a@shop.example"},
        {"\"The Shop\" <>", "The Shop", ""},
    };
    for (const auto& [header, name, address] : senders) {
        // An empty message stands in for a refused one, so a failure is reported with its header
        // and the loop goes on.
        const auto mail = read("From: " + header).value_or(MailMessage{});
        EXPECT_EQ(mail.from_name, name) << header;
        EXPECT_EQ(mail.from_address, address) << header;
    }
}

TEST(FromRfc822, ChoosesTheBody)
{
    const auto html = "Content-Type: text/html\n\n<a href='https://shop.example/'>From the HTML</a>"s;
    // The 200 letters are just enough for a plain part to be preferred to the HTML. The space in
    // front shows that the text is kept untrimmed.
    const auto enough = " " + std::string(200, 'x');
    // With 199 letters the HTML wins, because the 300 spaces behind them don't count. Attachments
    // and forwarded messages are no candidates, however long, and the first of two HTML parts is
    // taken. HTML without a visible word gives way even to a short plain part.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"\n" + enough, html}, enough},
        {{"\n" + std::string(199, 'x') + std::string(300, ' '), html}, "From the HTML"},
        {{"Content-Disposition: attachment; filename=terms.txt\n\n" + enough, html}, "From the HTML"},
        {{"Content-Type: message/rfc822\n\nFrom: b@shop.example\n\n" + enough, html}, "From the HTML"},
        {{html, "Content-Type: text/html\n\nSecond"}, "From the HTML"},
        {{"\nShort", "Content-Type: text/html\n\n<a href='https://shop.example/'><img src=x> </a>"}, "Short"},
    };
    for (const auto& [parts, text] : cases) {
        const auto mail = with(multipart(parts));
        EXPECT_EQ(mail.text, text) << parts.front();
        // The link comes from the HTML part in each case, also where the text was taken from the
        // plain one.
        EXPECT_EQ(mail.links, Links{"https://shop.example/"}) << parts.front();
    }
}

TEST(FromRfc822, MakesValidTextOfAnyEncoding)
{
    // A declared charset is not simply believed. ISO-8859-1 is read with the euro sign at 80, as
    // in windows-1252, and UTF-8 bytes under us-ascii are still read as UTF-8. Bytes that break a
    // declared UTF-8 become replacement characters, and a zero byte becomes a space. An unknown
    // charset is tried as UTF-8. In the uuencoded line the opening bracket stands for 40 - 32 = 8
    // bytes, which is the length of "9,99 €" in UTF-8.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"charset=utf-8\nContent-Transfer-Encoding: base64", "OSw5OSDigqw=", "9,99 €"},
        {"charset=ISO-8859-1\nContent-Transfer-Encoding: quoted-printable", "d=E9bit=\n=E9 =80", "débité €"},
        {"charset=utf-8\nContent-Transfer-Encoding: x-uuencode", "begin 644 price\n(.2PY.2#B@JP \n`\nend\n", "9,99 €"},
        {"charset=utf-8\nContent-Transfer-Encoding: 8bit", "9,99 \xE2\x82\xAC\n", "9,99 €\n"},
        {"charset=windows-1256", "\xE3\xCC\xC7\xE4\xED", "مجاني"},
        {"charset=us-ascii", "9,99 €", "9,99 €"},
        {"format=flowed", "9,99 \x80", "9,99 €"},
        {"charset=utf-8",
         "d\xE9"
         "bit\0 on 5 May"s,
         "d\uFFFDbit  on 5 May"},
        {"charset=windows-1252", "a\x81z", "az"},
        {"charset=martian", "caf\xC3\xA9 \xFF", "café \uFFFD"},
        {"charset=koi8-r", "", ""},
    };
    for (const auto& [parameters, bytes, text] : cases)
        EXPECT_EQ(with("Content-Type: text/plain; " + parameters + "\n\n" + bytes).text, text) << parameters;
    // A header has no charset of its own, yet gets the same treatment: the zero byte turns into a
    // space and 80 into a euro sign. The s suffix keeps the literal from ending at the zero byte.
    EXPECT_EQ(with("Subject: a\0b \x80\n"s).subject, "a b €");
}

TEST(TextParts, OfABodyOfOnePartAreWhatGMimesParserGives)
{
    // Each of these 13 header blocks is tried with each of the 12 bodies, 156 pairs in all. The
    // expected value is computed by GMime, so a new header or body needs no answer written by
    // hand.
    const std::string headers[] = {
        "",
        "Content-Type: text/plain\n",
        "Content-Type: TEXT/HTML; charset=\"iso-8859-1\"\n",
        "Content-Type: text/plain;\n charset=windows-1252\n",
        "Content-Type: text/html;charset=utf-8\r\nContent-Transfer-Encoding: Quoted-Printable\r\n",
        "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n",
        "Content-Transfer-Encoding: 8bit\nContent-Type: text/plain; format=flowed; charset=utf-8\n",
        "Content-Transfer-Encoding:  BASE64 \n",
        "Content-Transfer-Encoding: x-uuencode\n",
        "Content-Type: text/plainish\n",
        "Content-Type: text/plain\nContent-Type: text/html\n",
        "Content-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n",
        "Content-Type: multipart/alternative; boundary=x\n",
    };
    // Many bodies don't fit the encoding they are paired with, which is intended: both readings
    // must then go wrong in the same way. One base64 body is broken inside a group of four and
    // lacks its padding. The one with lines of --x meets the multipart header that names x as its
    // boundary.
    const std::string bodies[] = {
        "",
        "hello\n",
        "line one\r\nline two\r\n\r\n",
        "caf=C3=A9 =\nsoft=0A=\r\nbreak\n",
        "Y2Fmw6kgOSw5OSDigqw=\n",
        "Y2Fmw6\nkgOSw5OSDigqw\n",
        "d\xE9"
        "bit \x80 caf\xC3\xA9\n",
        "a\0b"s,
        "ends without a line break",
        "--x\nnot a boundary\n--x--\n",
        "From me\n>From you\n\n\n",
        "begin 644 a\n(.2PY.2#B@JP \n`\nend\n",
    };
    for (const auto& header : headers) {
        for (const auto& body : bodies) {
            const auto parts = mime::text_parts(header, body);
            const auto expected = mime::text_parts_by_gmime(header, body);
            EXPECT_EQ(parts.plain, expected.plain) << header << body;
            EXPECT_EQ(parts.html, expected.html) << header << body;
        }
    }
}

TEST(TextParts, OfAMultipartBodyAreWhatGMimesParserGives)
{
    // The boundary holds a space, so it has to be quoted. Without the quotes it would not be read
    // as one value.
    const std::string alternative = "Content-Type: multipart/alternative; boundary=\"=_a b\"\n";
    // Each body, with the headers of its own that it is read with: most read as they should, the rest leave room
    // for doubt, and each must be read as GMime's parser reads it.
    const std::pair<std::string, std::string> cases[] = {
        {alternative, "--=_a b\nContent-Type: text/plain\n\nplain\n--=_a b\nContent-Type: text/html\n\n<p>h</p>\n"
                      "--=_a b--\n"},
        {alternative, "preamble\r\n--=_a b \r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                      "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9 =80\r\n\r\n--=_a b--\t\r\nepilogue"},
        {alternative, "--=_a b\n\nno headers\n--=_a b\nContent-Type: TEXT/HTML;\n charset=utf-8\n"
                      "Content-Transfer-Encoding: base64\n\nPHA+Y2Fmw6k8L3A+\n--=_a b--"},
        {"Content-Type: multipart/mixed; boundary=outer\n",
         "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: text/plain\n\n"
         "first\n--inner--\n--outer\nContent-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n\n"
         "attached\n--outer\nContent-Type: text/html\nContent-Disposition: inline\n\n<b>html</b>\n--outer--\n"},
        {"Content-Type: multipart/mixed; boundary=outer\n",
         "--outer\nContent-Type: message/rfc822\n\nContent-Type: text/plain\n\nforwarded\n--outer\n"
         "Content-Type: application/pdf\n\n%PDF\n--outer\nContent-Type: text/plain\n\nsecond\n--outer--\n"},
        {"Content-Type: multipart/related; boundary=\"x\"\n",
         "--x\nContent-Type: text/plain\n\none\n--x\nContent-Type: text/plain\n\ntwo\n--x--\n"},
        {"Content-Type: multipart/alternative; boundary=x\n",
         "--x\nContent-Type: text/plain\n\nA line of the text\n--xy\nstill the text\n--x-\n--x--\n"},
        // Room for doubt: no closing line, a closing line first, a part without headers or the line after them,
        // nested boundaries that begin each other, a digest, a type to be guessed at, and no boundary at all.
        {alternative, "--=_a b\nContent-Type: text/plain\n\nnever closed\n"},
        {alternative, "--=_a b--\n--=_a b\nContent-Type: text/plain\n\nafter the end\n--=_a b--\n"},
        {alternative, "--=_a b\nnot a header\n\ntext\n--=_a b--\n"},
        {alternative, "--=_a b\n continued\n\ntext\n--=_a b--\n"},
        {alternative, "--=_a b\nContent-Type: text/plain\n--=_a b--\n"},
        {alternative, "--=_a b\n--=_a b--\n"},
        {"Content-Type: multipart/mixed; boundary=ab\n",
         "--ab\nContent-Type: multipart/alternative; boundary=abc\n\n--abc\nContent-Type: text/plain\n\ninner\n"
         "--abc--\n--ab--\n"},
        {"Content-Type: multipart/mixed; boundary=same\n",
         "--same\nContent-Type: multipart/alternative; boundary=same\n\n--same\nContent-Type: text/plain\n\n"
         "inner\n--same--\n--same--\n"},
        {"Content-Type: multipart/digest; boundary=d\n", "--d\n\nContent-Type: text/plain\n\ndigested\n--d--\n"},
        {"Content-Type: multipart/mixed; boundary=m\n", "--m\nContent-Type: text\n\nguessed\n--m--\n"},
        {"Content-Type: multipart/mixed; boundary=m\n", "--m\nContent-Type: text/plain\nContent-Type: text/html\n\n"
                                                        "twice\n--m--\n"},
        {"Content-Type: multipart/mixed; boundary=m\n", "--m\nContent-Disposition: \"attachment\"\n\nodd\n--m--\n"},
        {"Content-Type: multipart/mixed\n", "--m\nContent-Type: text/plain\n\nno boundary\n--m--\n"},
        {"Content-Type: multipart/mixed; boundary=m\n",
         "--m\nContent-Transfer-Encoding:\0quoted-printable\n\ncaf=C3=A9\n--m--\n"s},
        {"Content-Transfer-Encoding:\0quoted-printable\n"s, "caf=C3=A9\n"},
        {"Content-Type: multipart/mixed; boundary*=utf-8''m\n", "--m\nContent-Type: text/plain\n\nencoded\n--m--\n"},
    };
    for (const auto& [header, body] : cases) {
        const auto parts = mime::text_parts(header, body);
        const auto expected = mime::text_parts_by_gmime(header, body);
        EXPECT_EQ(parts.plain, expected.plain) << header << body;
        EXPECT_EQ(parts.html, expected.html) << header << body;
    }
    // One answer is pinned by value, since two readings that both found nothing would also agree.
    // The line break before the boundary is not part of it.
    EXPECT_EQ(mime::text_parts(cases[0].first, cases[0].second).html, "<p>h</p>");

    // Deeper than the plain reading follows.
    std::string deep = "Content-Type: text/plain\n\nat the bottom\n";
    // Each round wraps the message so far, so level 0 is innermost and level 11 outermost. The
    // hyphen that ends each boundary keeps b1- from being the beginning of b11-. A closing line
    // therefore has three hyphens: one of the boundary and two that close it.
    for (int level = 0; level < 12; ++level)
        deep = fmt::format("Content-Type: multipart/mixed; boundary=b{0}-\n\n--b{0}-\n{1}--b{0}---\n", level, deep);
    // text_parts takes headers and body apart, so the outermost message is split first.
    const message::Headers nested{deep};
    EXPECT_EQ(mime::text_parts(nested.block(), nested.body()).plain, "at the bottom");
}

TEST(HeaderText, DecodesEachEncodedWordOnItsOwn)
{
    // Neighbouring words of one charset give their bytes to one run before these are read as
    // characters. "OSw5OSDi" ends with E2, the first byte of the euro sign, and the next word
    // begins with 82 AC. This also works from a Q word to a B word. Space between two encoded
    // words is dropped, while space next to ordinary text stays. A word that can't be decoded is
    // left as it was written.
    const std::pair<std::string_view, std::string_view> cases[] = {
        // Padding ends a word, not the run: a reader of the run as one stream stops after the first.
        {"=?utf-8?b?WW91ciB0cmlhbCA=?= =?UTF-8?B?ZW5kcyBzb29u?=", "Your trial ends soon"},
        {"=?utf-8?b?WW91ciA=?=\r\n =?utf-8?b?ZnJlZSA=?=\t=?utf-8?b?dHJpYWw=?= ends", "Your free trial ends"},
        {"=?utf-8?b?OSw5OSDi?= =?UTF-8?b?gqwgYSBtb250aA==?=", "9,99 € a month"},
        {"=?utf-8?q?caf=C3?= =?utf-8?b?qQ==?=", "café"},
        {"=?UTF-8?Q?Your_trial_ends_=e2=80=94_today?=", "Your trial ends — today"},
        {"Essai =?ISO-8859-1?Q?gratuit_termin=E9?= demain", "Essai gratuit terminé demain"},
        {"=?iso-8859-1?q?caf=E9?= =?utf-8?q?_cr=C3=A8me?=", "café crème"},
        {"Re:=?utf-8*en?q?caf=C3=A9?=!", "Re:café!"},
        {"=?utf-8?b?c29vbg?= =?utf-8?b?IQ?=", "soon!"},
        // Cut inside a group of four: the next word holds the rest of its bits.
        {"=?utf-8?b?SGVsbG8gV2?= =?utf-8?b?9ybGQ=?=", "Hello World"},
        {"=?utf-8?b?RGVpbiBHcmF0aXMtVGVzdCBsw6?= =?utf-8?b?R1ZnQ=?=", "Dein Gratis-Test läuft"},
        {"=?utf-8?b?w6k?= =?utf-8?q?!?=", "é!"},
        {"Caf\xE9 =?utf-8?q?=E2=82=AC?=", "Café €"},
        {"=?x-martian?q?caf=C3=A9_=FF?= =?utf-8?q?a=00b?=", "café \uFFFDa b"},
        {"=?utf-8?b?!!!?= =?utf-8?x?abc?= =?utf-8?q?open and =?utf-8?q?ok?=",
         "=?utf-8?b?!!!?= =?utf-8?x?abc?= =?utf-8?q?open and ok"},
        {"=? =?=?=?utf-8?q?a?=?= =?utf-8?q?b?==?utf-8?q", "=? =?=?a?= b=?utf-8?q"},
    };
    for (const auto& [header, text] : cases)
        EXPECT_EQ(mime::header_text(header), text) << header;
}

TEST(FromRfc822, DecodesASendersNameWordByWord)
{
    // Encoded words are decoded inside quotes and comments too. The address list must be split
    // before they are decoded, or the comma from =2C would cut the name in two.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"=?utf-8?b?Q2Fmw6k=?= =?utf-8?b?IENyw6htZQ==?= <a@shop.example>", "Café Crème"},
        {"\"=?utf-8?b?Q2Fmw6k=?= =?utf-8?b?IENyw6htZQ==?=\" <a@shop.example>", "Café Crème"},
        {"=?utf-8?q?Shop=2C_Inc=2E?= =?utf-8?b?IENyw6htZQ==?= <a@shop.example>, b@shop.example", "Shop, Inc. Crème"},
        {"a@shop.example (=?utf-8?b?Q2Fmw6k=?= =?utf-8?b?IENyw6htZQ==?=)", "Café Crème"},
        {"=?utf-8?b?Q2Fmw6k=?= [EU] <a@shop.example>", "Café [EU]"},
    };
    for (const auto& [header, name] : cases) {
        // The header is a string_view, which the plus operator of std::string doesn't take, hence
        // append.
        const auto mail = read("From: "s.append(header)).value_or(MailMessage{});
        EXPECT_EQ(mail.from_name, name) << header;
        EXPECT_EQ(mail.from_address, "a@shop.example") << header;
    }
}

TEST(FromRfc822, KeepsWhatThereIsOfAMessageCutAnywhere)
{
    const auto rest = "Subject: =?utf-8?q?caf=C3=A9?=\n" +
                      multipart({"Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                                 "PHA+OSw5OSDigqwgYSBtb250aDwvcD4=",
                                 "Content-Type: application/pdf\n\n%PDF"});
    // The sender stands in front of the cut, so with() finds it at each size from nothing to the
    // whole message. A cut may fall inside a header, a boundary, an encoded word or a group of
    // base64.
    for (std::size_t size = 0; size <= rest.size(); ++size) {
        const auto mail = with(rest.substr(0, size));
        EXPECT_TRUE(text::is_valid_utf8(mail.subject + mail.text)) << size;
    }
    // The cut leaves whole groups of base64, of which the last, YSBt, gives "a m". The part is
    // never closed and its p tag neither, but the words so far are kept.
    EXPECT_EQ(with(rest.substr(0, rest.find("b250"))).text, "9,99 € a m");
}

TEST(FromRfc822, SurvivesEndlessNesting)
{
    // No level is closed, and each boundary ends with an underscore so that b1_ is not the
    // beginning of b10_.
    const auto nested = [](int depth) {
        std::string raw;
        for (int level = 0; level < depth; ++level)
            raw += fmt::format("Content-Type: multipart/mixed; boundary=b{0}_\n\n--b{0}_\n", level);
        return raw + "\nDeep down";
    };
    // A hundred levels are still followed to the text. At 20,000 the text is given up but the
    // message is not: with() still finds its sender. Following such depth by plain recursion could
    // use up the stack.
    EXPECT_EQ(with(nested(100)).text, "Deep down");
    EXPECT_EQ(with(nested(20'000)).text, "");
    EXPECT_EQ(with(repeated("Content-Type: message/rfc822\n\n", 20'000) + "\nHi").text, "");

    // Each "g:" opens an address group inside the one before. The nesting is tried in the
    // message's own header and in that of an attached message, and neither may cost the body its
    // text.
    const auto groups = "To: " + repeated("g:", 300'000) + "\n";
    EXPECT_EQ(with(groups + "\nHi").text, "Hi");
    EXPECT_EQ(with(multipart({"\nHi", "Content-Type: message/rfc822\n\n" + groups + "\nInner"})).text, "Hi");
}

TEST(Decoding, KeepsTheOrderInWhichMessagesCameAndDropsThoseWithoutASender)
{
    // Enough for several shares of the work, one of them cut short by a message of 9 MB.
    std::vector<std::string> expected;
    std::vector<MailMessage> decoded;
    {
        message::Decoding decoding{decoded};
        for (int number = 0; number < 300; ++number) {
            const auto subject = std::to_string(number);
            // Numbers 3, 10, 17 and so on up to 297 lack a sender, 43 of the 300, so 257 messages
            // are expected. Number 100 leaves a remainder of 2, so the large message has a sender
            // and must keep its place.
            const bool has_sender = number % 7 != 3;
            const auto body = number == 100 ? std::string(std::size_t{9} << 20, 'x') : subject;
            decoding.add({(has_sender ? "From: a@shop.example\n"s : ""s) + "Subject: " + subject + "\n\n" + body,
                          subject, fallback_time});
            if (has_sender)
                expected.push_back(subject);
        }
        // The results are read after finish, once the messages handed over have been dealt with.
        decoding.finish();
    }
    // A failure stops the test here, because the next line reads the second element. Its id is the
    // one passed to add, as the messages have no Message-ID.
    ASSERT_EQ(subjects_of(decoded), expected);
    EXPECT_EQ(decoded[1].id, "1");
}

TEST(HtmlToText, GivesTheWordsThatAReaderSees)
{
    // A closing p and a bare br break the line. Other block tags, and a br with attributes, give
    // one space, so "ends on" and "5 May" stay one phrase, and inline tags give nothing. Scripts,
    // styles, titles and templates are dropped, but header is not mistaken for head. Entities are
    // decoded once and need their semicolon. Surrogates, zero and numbers from 1114112 on, one
    // past the last code point, become replacement characters.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {" one \r\n\t two<b>three</b> ", "one twothree"},
        {"<p>one</P><BR>two<br/>three<br />four", "one\n\ntwo\nthree\nfour"},
        {"<div>ends on</div><div>5 May</div>", "ends on 5 May"},
        {"a<td class=x>b<br clear=all>c<h6>d<p>e<span>f", "a b c d ef"},
        {"<HEAD lang=en><title>T</title></head\n>a<style media=all>b{}</STYLE>c<!-- <p>d -->e", "a c e"},
        {"<header>a</header><script>if (1<2) x('</p>')</script>b", "a b"},
        {"a<template>b<br></template>c<head/>d<script>e", "acd"},
        {"<html><head><title>T</title><meta charset=utf-8><body>a</body>", "a"},
        {"<head><link rel=icon href=x><div>a</div>", "a"},
        {"a<!-- never > closed", "a"},
        {"a<a href='cut", "a"},
        {"Pay < 5 € until <b>1 May</b> or 3<4 <", "Pay < 5 € until 1 May or 3<4 <"},
        {"&euro;9&nbsp;&#8364;&#X20ac;&Afr;&fjlig;&CounterClockwiseContourIntegral;", "€9\u00A0€€𝔄fj∳"},
        {"&lt;b&gt;&amp;amp;", "<b>&amp;"},
        {"&#xD800;&#1114112;&#99999999999999999999;&#0;", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"AT&T &nope; &amp <i>&#;&#x;&#1a;&;&", "AT&T &nope; &amp &#;&#x;&#1a;&;&"},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(message::html_to_text(html).text, text) << html;
}

// A scanner that searched again from every opening would need hours for these.
TEST(HtmlToText, TakesLinearTimeOnHostileInput)
{
    // Each piece opens something that the next copy doesn't properly finish. The quoted addresses
    // contain spaces, so they are no links either.
    for (const auto* const piece : {"<style </", "<!--", "<", "<div>", "href= 'https:// "})
        EXPECT_TRUE(message::html_to_text(repeated(piece, 300'000)).links.empty()) << piece;
}

TEST(Links, AreTheFirstSixtyHttpsOnes)
{
    // This is 8 + 2000 characters, or 4,008 bytes, as é takes two. It is just short enough to be
    // kept whole.
    const auto longest = "https://" + repeated("é", 2000);
    // Links are found inside comments too, with either quote ending the value and the scheme in
    // any case. Not taken are http, unquoted values, values with a space, other attributes and a
    // bare scheme. An address one letter too long is dropped, not cut. Repeats count, so 70 equal
    // links give 60.
    const std::pair<std::string, Links> cases[] = {
        {"<!-- <a HREF =\n'HTTPS://a.example/?x=1&amp;y=2\"> -->", {"HTTPS://a.example/?x=1&y=2"}},
        {"href='http://a' href=https://b href='https://c d' xhref='https://e' src='https://f' href='https://'", {}},
        {"href='" + longest + "' href='" + longest + "x'", {longest}},
        {repeated("<a href=\"https://a\">", 70), Links(60, "https://a")},
    };
    for (const auto& [html, links] : cases)
        EXPECT_EQ(message::https_links(html), links) << html;

    // In plain text the punctuation and bracket after an address are left off. Here an address
    // that is too long is cut to the limit, where the HTML reader drops it.
    EXPECT_EQ(
        message::written_links("See https://a.example/x.;, (https://b.example) http://c https:// " + longest + "x"),
        (Links{"https://a.example/x", "https://b.example", longest}));
    EXPECT_EQ(message::written_links(repeated("https://a ", 61)).size(), 60U);
}

TEST(CutText, NeverEndsInABrokenCharacter)
{
    EXPECT_EQ(with("\n" + std::string(40'000, 'x')).text.size(), 32'768U);
    // The x makes the two-byte letters end at odd sizes: 1 + 2 * 16,383 = 32,767. One more é would
    // reach 32,769 and pass the limit of 32,768, so the text stops one byte short of it.
    EXPECT_EQ(message::html_to_text("x" + repeated("&eacute;", 20'000)).text.size(), 32'767U);
}

} // namespace
} // namespace keldora::test
